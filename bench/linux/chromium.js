// The bare Ruffle page the Linux host is compared against: the same movie in headless Chromium,
// served on loopback by a server of this script's own, with the player configured as the
// runner's pages configure it.
// usage: node chromium.js first SWF RUNS      one line "first MS" a run (process start to the
//                                             movie's first frame)
//        node chromium.js cpu SWF SECONDS     one line "cpu PERCENT" (browser and all its
//                                             processes, once the movie plays)
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');

const [mode, swf, countText] = process.argv.slice(2);
const count = Number(countText);
if (!['first', 'cpu'].includes(mode) || !swf || !(count > 0)) {
  console.error('chromium.js: usage: node chromium.js first|cpu SWF COUNT');
  process.exit(2);
}
const player = path.join(__dirname, '../../src/linuxrunner/web/node_modules/@ruffle-rs/ruffle');
const config = [
  'publicPath:"/player/"', 'polyfills:false', 'autoplay:"on"', 'unmuteOverlay:"hidden"',
  'splashScreen:false', 'letterbox:"off"', 'contextMenu:"off"', 'showSwfDownload:false',
  'warnOnUnsupportedContent:false', 'allowScriptAccess:true', 'allowNetworking:"all"',
  'openUrlMode:"deny"', 'logLevel:"error"', 'preferredRenderer:"canvas"', 'scale:"noScale"',
].join(',');
const page = '<!DOCTYPE html><html><head><meta charset="utf-8"><title></title><style>' +
  'html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden}#stage{width:100%;' +
  'height:100%}</style><script>window.RufflePlayer={config:{' + config + '}};</script>' +
  '<script src="/player/ruffle.js"></script></head><body><div id="stage"></div><script>' +
  '(function(){var player=window.RufflePlayer.newest().createPlayer();' +
  'player.style.width="100%";player.style.height="100%";' +
  'document.getElementById("stage").appendChild(player);player.load({url:"/movie.swf"});})();' +
  '</script></body></html>';
const types = { '.js': 'text/javascript', '.wasm': 'application/wasm', '.swf': 'application/x-shockwave-flash' };

const server = http.createServer((request, response) => {
  const url = request.url.split('?')[0];
  let file = null;
  if (url === '/' || url === '/index.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(page);
    return;
  }
  if (url === '/movie.swf') {
    file = swf;
  } else if (url.startsWith('/player/') && !url.includes('..')) {
    file = path.join(player, url.slice('/player/'.length));
  }
  fs.readFile(file || '/nonexistent', (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(data);
  });
});

async function firstFrame(url) {
  const start = Date.now();
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
  try {
    const tab = await browser.newPage({ viewport: { width: 320, height: 240 } });
    await tab.goto(url);
    await tab.waitForFunction(() => document.title.startsWith('first '), null, { timeout: 60000 });
    const title = await tab.title();
    return Number(title.split(' ')[1]) - start;
  } finally {
    await browser.close();
  }
}

// The browser this script started: its child that is not the measuring script.
function browserPid() {
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) {
      continue;
    }
    try {
      const stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === process.pid && stat.includes('(chrom')) {
        return Number(name);
      }
    } catch (error) {
      // Gone meanwhile.
    }
  }
  throw new Error('the browser process is not to be found');
}

async function cpu(url, seconds) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
  try {
    const tab = await browser.newPage({ viewport: { width: 320, height: 240 } });
    await tab.goto(url);
    await tab.waitForFunction(() => document.title.startsWith('first '), null, { timeout: 60000 });
    // Let start-up settle so that only the playing is measured.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return execFileSync('python3', [path.join(__dirname, 'proctree.py'), 'cpu',
      String(browserPid()), String(seconds)]).toString().trim();
  } finally {
    await browser.close();
  }
}

server.listen(0, '127.0.0.1', async () => {
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  // The whole measurement is bounded: a browser that hangs is reported, not waited for.
  const guard = setTimeout(() => {
    console.log('no answer in time');
    process.exit(1);
  }, (mode === 'cpu' ? count + 90 : 90 * count) * 1000);
  try {
    if (mode === 'first') {
      for (let i = 0; i < count; ++i) {
        console.log('first ' + (await firstFrame(url)));
      }
    } else {
      console.log('cpu ' + (await cpu(url, count)));
    }
  } catch (error) {
    console.log('no answer: ' + String(error.message).split('\n')[0]);
    process.exitCode = 1;
  }
  clearTimeout(guard);
  server.close();
});
