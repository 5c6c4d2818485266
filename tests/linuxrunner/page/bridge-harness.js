// Runs the form page's bridge script in Node with a stand-in page around it, then drives what a
// player does: ExternalInterface calls through the Function constructor and loads through fetch.
// Prints "ok" and exits 0 when every check holds; prints the failures otherwise.
"use strict";
const fs = require("fs");
const vm = require("vm");

const failures = [];
function check(what, got, expected) {
  if (got !== expected) {
    failures.push(`${what}: got ${JSON.stringify(got)}, expected ${JSON.stringify(expected)}`);
  }
}

const posted = [];
const logged = [];
// A stand-in of the player's element and its API, whose fscommand handlers the test calls, and
// the answer the host gives each call.
const stagePlayer = () => {
  const handlers = [];
  const config = { contextMenu: "off" };
  const player = { answer: "", config, handlers };
  player.element = {
    style: {},
    metadata: { width: 320, height: 240 },
    addEventListener: () => {},
    ruffle: () => ({ addFSCommandHandler: (h) => handlers.push(h), loadedConfig: config }),
  };
  player.fsCommand = (command, args) => {
    answerNext = player.answer;
    handlers.forEach((h) => h(command, args));
  };
  return player;
};
let answerNext = null;
const fetched = [];
const bytes = (text) => new TextEncoder().encode(text);
const remote = {
  "http://example.test/evil.swf": bytes("FWS\x0a rest of a movie"),
  "https://example.test/packed.swf": bytes("CWS\x0a compressed"),
  "http://example.test/lzma": bytes("ZWS\x0d"),
  "http://example.test/data.xml": bytes("<data>FWS later</data>"),
  "http://example.test/short": bytes("FW"),
};
const page = {
  location: new URL("kivapp://app/form/0/"),
  console: { warn: () => {}, log: (first) => logged.push(first) },
  Request,
  Response,
  URL,
  TextEncoder,
  setTimeout,
  XMLHttpRequest: class {
    open(method, url) { this.url = url; }
    send(body) {
      posted.push([this.url, body]);
      this.status = 200;
      this.responseText = answerNext !== null ? answerNext : "answer";
      answerNext = null;
    }
  },
  fetch: async (input) => {
    const url = input instanceof Request ? input.url : String(input);
    fetched.push(url);
    const body = remote[url] || bytes("served " + url);
    return new Response(body, { status: 200 });
  },
};
page.window = page;
// The context keeps its own built-ins (Function among them), as a page's realm does.
const context = vm.createContext(page);
vm.runInContext(fs.readFileSync(process.argv[2], "utf8"), context);

// What the player does for ExternalInterface.call(name, ...): the name becomes part of a script.
const call = (name, ...args) =>
  vm.runInContext("(n, a) => new Function(`return (${n})(...arguments);`)(...a)", context)(
    name, args);

(async () => {
  check("a call's answer", call("kiv.Application.settitle", "000000", "<{kest}>\"x\""), "answer");
  check("a call's body", posted[0] && posted[0][1],
        JSON.stringify(["kiv.Application.settitle", "000000", "<{kest}>\"x\""]));
  // A name that is script is text for the host, never run.
  const script = "(function(){globalThis.pwned=1;return function(){return 'ran';}})()";
  check("script in a name", call(script), "answer");
  check("script in a name ran", context.pwned, undefined);
  check("script in a name's body", posted[1] && JSON.parse(posted[1][1])[0], script);
  check("undefined and null arguments", posted.length === 2 && call("kiv.x", undefined, null),
        "answer");
  check("their text", posted[2] && posted[2][1], JSON.stringify(["kiv.x", "null", "null"]));
  // The player's own use of the constructor still works.
  check("the player's own Function", vm.runInContext("new Function('return 1 + 2')()", context), 3);
  check("instanceof still holds",
        vm.runInContext("(function(){}) instanceof Function", context), true);

  const load = (url, init) => vm.runInContext("(u, i) => window.fetch(u, i)", context)(url, init);
  const outcome = async (url, init) => {
    try {
      const response = await load(url, init);
      return "loaded " + new TextDecoder().decode(await response.arrayBuffer()).slice(0, 9);
    } catch (e) {
      return "refused";
    }
  };
  const cases = [
    ["/movie/1.swf", "loaded served /m"],
    ["kivapp://app/player/core.wasm", "loaded served ki"],
    ["/call", "refused"],
    ["kivapp://app/call", "refused"],
    ["/form/0/", "refused"],
    ["/movie/../call", "refused"],
    ["kivapp://other/movie/1.swf", "refused"],
    ["http://example.test/evil.swf", "refused"],
    ["https://example.test/packed.swf", "refused"],
    ["http://example.test/lzma", "refused"],
    ["http://example.test/data.xml", "loaded <data>FWS"],
    ["http://example.test/short", "loaded FW"],
    ["data:text/plain,hello", "loaded served da"],
  ];
  for (const [url, expected] of cases) {
    check("fetch " + url, await outcome(url), expected);
  }
  check("a refused request of the page's own never leaves", fetched.includes("kivapp://app/call"),
        false);
  check("a Request object is judged by its address",
        await outcome(new Request("kivapp://app/call", { method: "POST", body: "[]" })), "refused");

  // The page's own notes: what the player's fscommand handler and log carry to the host.
  const notes = () => posted.slice(before).map((entry) => JSON.parse(entry[1]));
  let before = posted.length;
  check("a movie's call under a note's name", call("#kiv:fscommand", "0", "quit", ""), null);
  check("a movie's trace under a note's name", call("#kiv:trace", "0", "forged"), null);
  check("neither reaches the host", posted.length, before);
  const player = stagePlayer();
  vm.runInContext("(p) => window.kivAttach(p, 7, true)", context)(player.element);
  check("attached once only", vm.runInContext("typeof window.kivAttach", context), "undefined");
  player.answer = "";
  player.fsCommand("quit", undefined);
  player.answer = "scale off";
  player.fsCommand("allowscale", "false");
  check("the movie at its own size", player.element.style.width, "320px");
  player.answer = "scale on";
  player.fsCommand("allowscale", "true");
  check("the movie with the window", player.element.style.width, "100%");
  player.answer = "menu on";
  player.fsCommand("showmenu", "true");
  check("the player's menu", player.config.contextMenu, "on");
  const log = (...args) => vm.runInContext("(a) => console.log(...a)", context)(args);
  const styles = ["color: a", "color: b", "color: c"];
  log("%cINFO%c web/src/log_adapter.rs:18%c hello trace", ...styles);
  log("%cINFO%c core/src/backend/log.rs:18%c " + "y".repeat(70000), ...styles);
  log("%cINFO%c core/src/dialog.rs:3%c not a trace", ...styles);
  log("plain text");
  const sent = notes();
  check("notes sent", sent.length, 6);
  check("fscommand quit", JSON.stringify(sent[0]), JSON.stringify(["#kiv:fscommand", "7", "quit", ""]));
  check("fscommand allowscale", JSON.stringify(sent[1]),
        JSON.stringify(["#kiv:fscommand", "7", "allowscale", "false"]));
  check("a trace line", JSON.stringify(sent[4]), JSON.stringify(["#kiv:trace", "7", "hello trace"]));
  check("a long trace line is cut in the page", sent[5] && sent[5][2].length, 65536);
  check("other log lines stay in the console", logged.join("|"), "%cINFO%c core/src/dialog.rs:3%c not a trace|plain text");

  // Without the option the console is the player's alone.
  const quiet = vm.createContext({
    location: new URL("kivapp://app/form/2/"),
    console: page.console,
    setTimeout,
    XMLHttpRequest: page.XMLHttpRequest,
  });
  quiet.window = quiet;
  vm.runInContext(fs.readFileSync(process.argv[2], "utf8"), quiet);
  const ownLog = quiet.console.log;
  const other = stagePlayer();
  vm.runInContext("(p) => window.kivAttach(p, 2, false)", quiet)(other.element);
  check("the console untouched", quiet.console.log, ownLog);
  before = posted.length;
  other.answer = "";
  other.fsCommand("fullscreen", "true");
  check("fscommands go all the same", JSON.stringify(notes()[0]),
        JSON.stringify(["#kiv:fscommand", "2", "fullscreen", "true"]));
  if (failures.length > 0) {
    console.log(failures.join("\n"));
    process.exit(1);
  }
  console.log("ok");
})();
