#!/usr/bin/python3
"""Plays a form's movie in Ruffle inside WebKitGTK, with the host's side answered by headlessrunner.

The page's `kiv` object turns every ExternalInterface call of the movie into a synchronous request
to this program, which hands it to the runner as the player's invoke request and returns the
runner's answer. Host-to-movie calls the runner prints are pushed into the movie through its
ExternalInterface callback. What the movie reports through `kivtest.report(text)` and
`kivtest.value(name, value, type)` is printed as `report` and `value` lines. When the movie reports
"ready", the --input lines go to the runner, what it says for the movie is pushed, and the run
ends after --settle seconds (exit 0); at the time limit it ends with 1.
"""
import argparse
import json
import os
import subprocess
import sys
import time
import urllib.parse

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
gi.require_version("Soup", "3.0")
from gi.repository import Gio, GLib, Gtk, Soup, WebKit2  # noqa: E402

SCHEME = "kivtest"
CALLBACK = "KIVAS3EVENTCALLBACK"

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><style>html,body{margin:0;background:#000}</style></head>
<body><div id="stage"></div>
<script>
function hostRequest(what, body) {
  const x = new XMLHttpRequest();
  x.open("POST", "kivtest://app/host/" + what, false);
  x.send(JSON.stringify(body));
  return x.responseText;
}
function node(path) {
  return new Proxy(function () {}, {
    get(target, key) {
      if (typeof key !== "string" || key === "then" || key === "toJSON") return undefined;
      return node(path + "." + key);
    },
    apply(target, self, args) {
      const answer = JSON.parse(hostRequest("call", {name: path, args: args}));
      return answer === null ? undefined : answer;
    },
  });
}
window.kiv = node("kiv");
window.kivtest = {
  report(text) { hostRequest("report", {text: String(text)}); return true; },
  value(name, value, type) {
    hostRequest("value", {name: String(name), value: value === undefined ? "(undefined)" : value,
                          type: String(type)});
    return true;
  },
};
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "kivtest://app/ruffle/", allowScriptAccess: true, logLevel: "warn",
  autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, contextMenu: "off",
  letterbox: "off", warnOnUnsupportedContent: false, openUrlMode: "deny",
};
</script>
<script src="kivtest://app/ruffle/ruffle.js"></script>
<script>
const player = window.RufflePlayer.newest().createPlayer();
player.id = "player";
player.style.width = "%(width)dpx"; player.style.height = "%(height)dpx";
document.getElementById("stage").appendChild(player);
window.kivPush = function (text) {
  try { return player[%(callback)s](text); } catch (e) { return "error: " + e; }
};
player.load({url: %(movie)s, allowScriptAccess: true});
</script></body></html>
"""


class Runner:
    """headlessrunner as the host: requests go in as lines, answers and pushes come out."""

    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env, text=True, encoding="utf-8", bufsize=1)
        self.pending = []  # function-call strings for the movie, in order

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, prefix):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the runner ended while waiting for " + prefix)
            line = line.rstrip("\n")
            if line.startswith("event "):
                self.pending.append(line)
            if line.startswith(prefix):
                return line
            if line.startswith("error "):
                raise RuntimeError(line)


def xml_text(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("\n", "&#10;").replace("\r", "&#13;"))


def invoke_request(name, args):
    parts = []
    for value in args:
        if value is None:
            parts.append("<null/>")
        elif isinstance(value, bool):
            parts.append("<true/>" if value else "<false/>")
        elif isinstance(value, (int, float)):
            parts.append("<number>%s</number>" % value)
        else:
            parts.append("<string>%s</string>" % xml_text(str(value)))
    return '<invoke name="%s" returntype="xml"><arguments>%s</arguments></invoke>' % (
        xml_text(name), "".join(parts))


def undo_xml(text):
    for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"),
                         ("&#10;", "\n"), ("&#13;", "\r"), ("&amp;", "&")):
        text = text.replace(entity, char)
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ruffle", required=True, help="folder of @ruffle-rs/ruffle")
    parser.add_argument("--runner", required=True, help="headlessrunner")
    parser.add_argument("--bundle", required=True, help="the application bundle")
    parser.add_argument("--form", type=int, default=0)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--push", action="append", default=[],
                        help="a function-call string to push into the movie once it is ready, "
                             "before what the runner says")
    parser.add_argument("--settle", type=float, default=1.5,
                        help="seconds to go on after the input lines were pushed")
    parser.add_argument("--log", help="also write every exchange to this file")
    parser.add_argument("--movie", help="play this file instead of the form's prepared movie")
    parser.add_argument("--until", help="end as soon as the movie reports this text, and print "
                                        "`elapsed MS` since the page began to load")
    parser.add_argument("--input", action="append", default=[],
                        help="a runner line to send once the movie reports 'ready'")
    options = parser.parse_args()

    env = dict(os.environ)
    runner = Runner([options.runner, "--bundle", options.bundle, "--keep-going"], env)
    runner.send("state %d" % options.form)
    state = runner.until("state ")
    fields = dict(f.split("=", 1) for f in state.split(" ")[1:] if "=" in f)
    movie = options.movie or fields["movie"]
    width, height = int(fields["width"]), int(fields["height"])
    run_folder = os.path.dirname(movie) if movie.startswith("/") else None
    log = open(options.log, "w", encoding="utf-8") if options.log else None
    outcome = {"code": 1}

    def note(line):
        print(line, flush=True)
        if log:
            log.write(line + "\n")
            log.flush()

    def respond(request, data, mime):
        stream = Gio.MemoryInputStream.new_from_bytes(GLib.Bytes.new(data))
        response = WebKit2.URISchemeResponse.new(stream, len(data))
        response.set_content_type(mime)
        # Ruffle fetches its wasm across the page's origin rules.
        headers = Soup.MessageHeaders.new(Soup.MessageHeadersType.RESPONSE)
        headers.append("Content-Type", mime)
        headers.append("Access-Control-Allow-Origin", "*")
        response.set_http_headers(headers)
        request.finish_with_response(response)

    def body_of(request):
        stream = request.get_http_body()
        if stream is None:
            return b""
        chunks = []
        while True:
            chunk = stream.read_bytes(65536, None).get_data()
            if not chunk:
                return b"".join(chunks)
            chunks.append(chunk)

    def push_pending():
        while runner.pending:
            line = runner.pending.pop(0)
            form, call = line.split(" ", 2)[1:]
            if int(form) != options.form:
                continue
            note("push " + call)
            view.evaluate_javascript("kivPush(%s)" % json.dumps(undo_xml(call)), -1, None,
                                     None, None, None, None)

    def on_request(request):
        uri = urllib.parse.urlparse(request.get_uri())
        # One origin for everything, so the page may fetch the player's files and the movies.
        host, _, path = urllib.parse.unquote(uri.path.lstrip("/")).partition("/")
        try:
            if host == "page":
                page = PAGE % {"width": width, "height": height, "callback": json.dumps(CALLBACK),
                               "movie": json.dumps("kivtest://app/run/" + os.path.basename(movie))}
                respond(request, page.encode(), "text/html")
            elif host == "ruffle":
                name = os.path.basename(path)
                with open(os.path.join(options.ruffle, name), "rb") as f:
                    data = f.read()
                mime = "application/wasm" if name.endswith(".wasm") else "text/javascript"
                respond(request, data, mime)
            elif host == "run" and run_folder:
                name = os.path.basename(path)
                with open(os.path.join(run_folder, name), "rb") as f:
                    respond(request, f.read(), "application/x-shockwave-flash")
            elif host == "host" and path == "call":
                call = json.loads(body_of(request))
                note("call %s %s" % (call["name"], json.dumps(call["args"], ensure_ascii=False)))
                runner.send(invoke_request(call["name"], call["args"]))
                result = runner.until("result ")[len("result "):]
                inner = result[len("<string>"):-len("</string>")] if result.startswith(
                    "<string>") else None
                answer = None if inner is None or inner == "" else undo_xml(inner)
                note("answer " + json.dumps(answer, ensure_ascii=False))
                respond(request, json.dumps(answer).encode(), "application/json")
                GLib.idle_add(lambda: push_pending() and False)
            elif host == "host" and path == "value":
                value = json.loads(body_of(request))
                note("value %s %s %s" % (value["name"], value["type"],
                                         json.dumps(value["value"], ensure_ascii=False)))
                respond(request, b"true", "application/json")
            elif host == "host" and path == "report":
                text = json.loads(body_of(request))["text"]
                note("report " + text)
                respond(request, b"true", "application/json")
                if text == options.until:
                    note("elapsed %.1f" % ((time.monotonic() - started["at"]) * 1000))
                    outcome["code"] = 0
                    GLib.idle_add(Gtk.main_quit)
                if text == "ready":
                    for call in options.push:
                        runner.pending.append("event %d %s" % (options.form, call))
                    for line in options.input:
                        runner.send(line)
                        runner.send("echo pushed")
                        runner.until("echo pushed")
                    GLib.idle_add(lambda: push_pending() and False)

                    def finish():
                        outcome["code"] = 0
                        Gtk.main_quit()
                    # What was pushed plays out before the run ends.
                    GLib.timeout_add(int(options.settle * 1000), finish)
            else:
                request.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), "not found",
                                                            Gio.IOErrorEnum.NOT_FOUND))
        except Exception as error:  # one bad request must not end the run
            note("harness-error %s" % error)
            request.finish_error(GLib.Error.new_literal(Gio.io_error_quark(), str(error),
                                                        Gio.IOErrorEnum.FAILED))

    context = WebKit2.WebContext.get_default()
    context.set_preferred_languages(["en-US"])
    context.register_uri_scheme(SCHEME, on_request)
    security = context.get_security_manager()
    security.register_uri_scheme_as_secure(SCHEME)
    security.register_uri_scheme_as_cors_enabled(SCHEME)
    view = WebKit2.WebView.new_with_context(context)
    settings = view.get_settings()
    settings.set_enable_javascript(True)
    settings.set_enable_write_console_messages_to_stdout(True)
    window = Gtk.Window()
    window.set_default_size(width, height)
    window.add(view)
    window.show_all()
    started = {"at": time.monotonic()}
    view.load_uri("kivtest://app/page/index.html")
    GLib.timeout_add(int(options.seconds * 1000), Gtk.main_quit)
    Gtk.main()
    runner.send("quit")
    try:
        runner.proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        runner.proc.kill()
    note("end %d" % outcome["code"])
    return outcome["code"]


if __name__ == "__main__":
    sys.exit(main())
