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
  console: { warn: () => {}, log: () => {} },
  Request,
  Response,
  URL,
  TextEncoder,
  setTimeout,
  XMLHttpRequest: class {
    open(method, url) { this.url = url; }
    send(body) { posted.push([this.url, body]); this.status = 200; this.responseText = "answer"; }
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
  if (failures.length > 0) {
    console.log(failures.join("\n"));
    process.exit(1);
  }
  console.log("ok");
})();
