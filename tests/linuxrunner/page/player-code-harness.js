// Runs the page's player-code script in Node for several stand-in pages of one process: a channel
// that reaches the other pages, and a WebAssembly whose compiling is counted. Checks that only one
// page compiles the player's code, that the others instantiate the same module, that a page with
// no one to ask compiles it itself, and that nothing but a module is taken from the channel.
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

const script = fs.readFileSync(process.argv[2], "utf8");
const wasmUrl = "kivapp://app/player/code.wasm";
let compiles = 0;
let compileDelay = 0;
const channels = [];

// Messages reach every other channel of the name, later, as a browser delivers them.
class Channel {
  constructor(name) {
    this.name = name;
    this.onmessage = null;
    channels.push(this);
  }
  postMessage(data) {
    for (const other of channels) {
      if (other !== this && other.name === this.name) {
        setTimeout(() => other.onmessage && other.onmessage({ data }), 0);
      }
    }
  }
}

function newPage(ask) {
  const modules = new WeakSet();
  const wasm = {
    Module: {
      exports(value) {
        if (!modules.has(value) && !(value && value.compiledBy)) {
          throw new TypeError("not a module");
        }
        return [];
      },
    },
    compileStreaming(response) {
      compiles++;
      return new Promise((resolve) => setTimeout(() => {
        const module = { compiledBy: response.url };
        modules.add(module);
        resolve(module);
      }, compileDelay));
    },
    instantiate(module, imports) {
      return Promise.resolve({ module, imports });
    },
    instantiateStreaming() {
      return Promise.reject(new Error("the page's own streaming was used"));
    },
  };
  const page = {
    BroadcastChannel: Channel,
    WebAssembly: wasm,
    Promise,
    Map,
    Set,
    Date,
    setTimeout,
    clearTimeout,
    addEventListener(type, fn) { page.listeners[type] = fn; },
    listeners: {},
  };
  page.window = page;
  vm.runInContext(script + `(${ask});`, vm.createContext(page));
  return page;
}

function response(url) {
  return { url, ok: true, body: { cancel: () => Promise.resolve() } };
}

async function load(page, url = wasmUrl) {
  return page.WebAssembly.instantiateStreaming(Promise.resolve(response(url)), { env: page });
}

(async () => {
  // The first page compiles; a page asking later gets its module and compiles nothing.
  const first = newPage(false);
  const a = await load(first);
  check("first page compiles", compiles, 1);
  check("first page's instance", a.instance.module, a.module);
  const second = newPage(true);
  const b = await load(second);
  check("second page compiles nothing", compiles, 1);
  check("second page has the first's module", b.module, a.module);
  check("second page's own imports", b.instance.imports.env, second);

  // Pages that ask while another is still compiling wait for that one's module.
  channels.length = 0;
  compiles = 0;
  compileDelay = 300;
  const slow = newPage(false);
  const pending = load(slow);
  const waiting = [newPage(true), newPage(true)];
  const results = await Promise.all([pending, ...waiting.map((page) => load(page))]);
  check("one compile while others wait", compiles, 1);
  check("waiters share the module", results[1].module === results[0].module &&
        results[2].module === results[0].module, true);

  // Another file of the player is compiled on its own.
  const other = await load(waiting[0], "kivapp://app/player/other.wasm");
  check("another file compiles", compiles, 2);
  check("another file's module", other.module.compiledBy, "kivapp://app/player/other.wasm");

  // A page that asks and hears nothing compiles after a bounded wait; what comes over the
  // channel that is not a module is not taken.
  channels.length = 0;
  compiles = 0;
  compileDelay = 0;
  const alone = newPage(true);
  const liar = new Channel("kiv-player-code");
  liar.postMessage({ kind: "have", url: wasmUrl, module: { fake: true } });
  liar.postMessage({ kind: "have", url: wasmUrl, module: "code" });
  liar.postMessage(null);
  liar.postMessage("have");
  const c = await load(alone);
  check("a page alone compiles", compiles, 1);
  check("its module is its own", c.module.compiledBy, wasmUrl);

  // A module offered that does not instantiate in this page is not kept: the page compiles.
  channels.length = 0;
  compiles = 0;
  const broken = newPage(true);
  broken.WebAssembly.instantiate = (module, imports) => module.broken
    ? Promise.reject(new Error("link error")) : Promise.resolve({ module, imports });
  new Channel("kiv-player-code").postMessage(
    { kind: "have", url: wasmUrl, module: { compiledBy: wasmUrl, broken: true } });
  const d = await load(broken);
  check("a module that does not link is compiled again", compiles, 1);
  check("the page's own module", d.module.broken, undefined);

  if (failures.length === 0) {
    console.log("ok");
  } else {
    console.log(failures.join("\n"));
    process.exitCode = 1;
  }
})().catch((e) => {
  console.log("harness failed: " + e.stack);
  process.exitCode = 1;
});
