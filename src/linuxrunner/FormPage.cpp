#include "linuxrunner/FormPage.h"

#include "linuxrunner/WebBridge.h"
#include "system/SysStringHelper.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kiv::linuxhost {

namespace {

// The bridge half that lives in the page.
//
// The player runs an ExternalInterface call by building a script from the movie's function name
// ("return (NAME)(...arguments);") and running it, so the name would be script. The page takes
// the global Function constructor over for exactly that shape: the name goes to the host as
// text and is never run; anything else Function is asked for is the player's own code.
//
// Only the application's own movies may reach the host. What the player fetches goes through
// the page's fetch: of the page's own scheme only movies, the player's files, the files beside
// the movie and those the movies name by path are served to it (a movie cannot post a call or
// read a page), and a movie from anywhere else is refused, so no code from the network plays
// inside a form. Other content from the network (text, data, pictures, sound) loads as before.
//
// Host-to-movie calls wait until the movie has registered its callback, then go out in order.
const char kBridgeScript[] = R"JS(
(function () {
  "use strict";
  var native = window.kivUseNative && typeof window.kivNativeCall === "function" ?
      window.kivNativeCall : null;
  try {
    delete window.kivNativeCall;
  } catch (e) {
  }
  // The page's own notes to the host go under names no movie's call may carry.
  var notePrefix = "#kiv:";
  function forward(name, args) {
    var body = [String(name)];
    if (body[0].slice(0, notePrefix.length) === notePrefix) {
      console.warn("kiv: a movie's call may not be named " + body[0]);
      return null;
    }
    for (var i = 0; i < args.length; i++) {
      body.push(args[i] === undefined || args[i] === null ? "null" : String(args[i]));
    }
    return send(body);
  }
  function send(body) {
    if (native) {
      var answer = native(JSON.stringify(body));
      return answer === undefined ? null : answer;
    }
    var xhr = new XMLHttpRequest();
    try {
      xhr.open("POST", "/call", false);
      xhr.send(JSON.stringify(body));
    } catch (e) {
      return null;
    }
    return xhr.status === 200 ? xhr.responseText : null;
  }

  var NativeFunction = window.Function;
  var callPrefix = "return (";
  var callSuffix = ")(...arguments);";
  function GuardedFunction() {
    var body = arguments.length === 1 ? arguments[0] : null;
    if (typeof body === "string" && body.length >= callPrefix.length + callSuffix.length &&
        body.slice(0, callPrefix.length) === callPrefix &&
        body.slice(body.length - callSuffix.length) === callSuffix) {
      var name = body.slice(callPrefix.length, body.length - callSuffix.length);
      return function () {
        return forward(name, arguments);
      };
    }
    return NativeFunction.apply(this, arguments);
  }
  GuardedFunction.prototype = NativeFunction.prototype;
  window.Function = GuardedFunction;

  var nativeFetch = window.fetch ? window.fetch.bind(window) : null;
  var servedToMovies = ["/movie/", "/player/", "/font/", "/files/", "/local/"];
  function refused(why) {
    console.warn("kiv: " + why);
    return Promise.reject(new TypeError("kiv: " + why));
  }
  function isMovie(head) {
    return head.length >= 3 && head[1] === 0x57 && head[2] === 0x53 &&
        (head[0] === 0x46 || head[0] === 0x43 || head[0] === 0x5a);
  }
  function firstBytes(response) {
    if (!response.body) {
      return Promise.resolve(new Uint8Array(0));
    }
    var reader = response.clone().body.getReader();
    var head = new Uint8Array(0);
    function more() {
      return reader.read().then(function (part) {
        if (!part.done && part.value) {
          var joined = new Uint8Array(head.length + part.value.length);
          joined.set(head, 0);
          joined.set(part.value, head.length);
          head = joined;
        }
        if (!part.done && head.length < 3) {
          return more();
        }
        reader.cancel().catch(function () {});
        return head;
      });
    }
    return more();
  }
  if (nativeFetch) {
    window.fetch = function (input, init) {
      var target;
      try {
        target = new URL(input instanceof Request ? input.url : String(input), location.href);
      } catch (e) {
        return nativeFetch(input, init);
      }
      if (target.protocol === location.protocol) {
        if (target.host !== location.host) {
          return refused("no such place: " + target.href);
        }
        for (var i = 0; i < servedToMovies.length; i++) {
          if (target.pathname.indexOf(servedToMovies[i]) === 0) {
            return nativeFetch(input, init);
          }
        }
        return refused("not served to movies: " + target.pathname);
      }
      if (target.protocol === "data:" || target.protocol === "blob:") {
        return nativeFetch(input, init);
      }
      return nativeFetch(input, init).then(function (response) {
        return firstBytes(response).then(function (head) {
          if (isMovie(head)) {
            return refused("a movie from the network does not play here: " + target.href);
          }
          return response;
        });
      });
    };
  }

  var pending = [];
  var waiting = false;
  function deliver() {
    waiting = false;
    var player = window.kivPlayer;
    while (pending.length > 0) {
      var callback = player && player.KIVAS3EVENTCALLBACK;
      if (typeof callback !== "function") {
        waiting = true;
        setTimeout(deliver, 20);
        return;
      }
      var text = pending.shift();
      try {
        callback.call(player, text);
      } catch (e) {
        console.warn("kiv: the movie's callback threw: " + e);
      }
    }
  }
  // Once, by the page's own script, for the form's player: its fscommands, (when asked) its
  // trace lines and its failure go to the host. Nothing of it stays reachable from the window.
  window.kivAttach = function (player, formId, traced) {
    try {
      delete window.kivAttach;
    } catch (e) {
      window.kivAttach = undefined;
    }
    var form = String(formId);
    function note(kind, first, second) {
      var body = [notePrefix + kind, form, String(first)];
      if (second !== undefined) {
        body.push(String(second));
      }
      return send(body);
    }
    var api = typeof player.ruffle === "function" ? player.ruffle() : player;
    var scaled = true;
    function applyScale() {
      var size = player.metadata;
      var style = player.style;
      if (scaled || !size || !(size.width > 0)) {
        style.position = "";
        style.left = style.top = style.transform = "";
        style.width = style.height = "100%";
        return;
      }
      // The movie at its own size, in the middle of the window.
      style.position = "absolute";
      style.left = style.top = "50%";
      style.transform = "translate(-50%,-50%)";
      style.width = size.width + "px";
      style.height = size.height + "px";
    }
    if (player.addEventListener) {
      player.addEventListener("loadedmetadata", applyScale);
    }
    // The host says what of the command is the page's to do.
    api.addFSCommandHandler(function (command, args) {
      var answer = note("fscommand", command, args === undefined || args === null ? "" : args);
      if (answer === "scale on" || answer === "scale off") {
        scaled = answer === "scale on";
        applyScale();
      } else if (answer === "menu on" || answer === "menu off") {
        var config = api.loadedConfig;
        if (config) {
          config.contextMenu = answer === "menu on" ? "on" : "off";
        }
      }
    });
    if (traced) {
      // The player logs a movie's trace as "<level> <source>:<line>" followed by the text; only
      // those lines go to the host, and a line beyond any sensible length is cut here already.
      var nativeLog = console.log;
      var traceMark = /^%c\s*INFO%c\s+\S*\/log(?:_adapter)?\.rs:\d+%c ?/;
      var mostTraced = 65536;
      console.log = function () {
        var first = arguments[0];
        if (typeof first === "string" && traceMark.test(first)) {
          var text = first.replace(traceMark, "");
          note("trace", text.length > mostTraced ? text.slice(0, mostTraced) : text);
          return undefined;
        }
        return nativeLog.apply(console, arguments);
      };
    }
    // The player replaces its content by its error page when a movie does not load or play.
    var root = player.shadowRoot;
    if (root && typeof MutationObserver === "function") {
      var watcher = new MutationObserver(function () {
        var panic = root.getElementById ? root.getElementById("panic") : null;
        if (!panic) {
          return;
        }
        watcher.disconnect();
        var body = root.getElementById("panic-body") || panic;
        // Its paragraphs, each a sentence or two of its own.
        var parts = [];
        for (var node = body.firstChild; node; node = node.nextSibling) {
          parts.push(String(node.textContent || ""));
        }
        var why = parts.join(" ").replace(/\s+/g, " ").trim();
        note("failure", why.length > 300 ? why.slice(0, 300) : why);
      });
      watcher.observe(root, {childList: true, subtree: true});
    }
  };

  window.kivHost = {
    push: function (text) {
      pending.push(text);
      if (!waiting) {
        deliver();
      }
    }
  };
})();
)JS";

// A literal inside the page's script element: "</script>" or "<!--" in the text would end or
// change the element, so "<" is written as its escape.
std::string InPageLiteral(const std::wstring& strText)
{
    std::string strLiteral = JsStringLiteral(strText);
    for (std::size_t at = strLiteral.find('<'); at != std::string::npos;
         at = strLiteral.find('<', at)) {
        strLiteral.replace(at, 1, "\\u003c");
    }
    return strLiteral;
}

// The player fetches no file: URL itself; those, absolute paths (what a relative URL is resolved
// to first) and the reserved host's names go to the scheme's own places.
const char kUrlRewriteRules[] =
    R"([[/^file:\/\/(?:localhost)?\/(.*)$/i,"kivapp://app/local/$1"],)"
    R"([/^http:\/\/kiv\/(.*)$/,"kivapp://app/files/$1"],)"
    R"([/^kivapp:\/\/app\/(?!files\/|movie\/|player\/|local\/|font\/)(.*)$/,)"
    R"("kivapp://app/local/$1"]])";

void AppendJsonString(std::string& strOut, const std::wstring& strText)
{
    // A JavaScript literal in the subset JSON also reads.
    strOut += InPageLiteral(strText);
}

std::string Utf8Literal(const std::string& strText)
{
    return InPageLiteral(CSysStringHelper::GetSingleton().FromUTF8(strText));
}

// The player drops a movie's trace lines below "info"; they are let through only when asked for.
std::string LogLevelFor(const SFormPageSettings& settings)
{
    const bool bQuieter = settings.strLogLevel == "error" || settings.strLogLevel == "warn";
    return settings.bTraceMovie && !settings.bBare && bQuieter ? "info" : settings.strLogLevel;
}

} // namespace

std::optional<ERenderer> RendererFromName(const std::string& strName)
{
    for (const ERenderer renderer :
         {ERenderer::Auto, ERenderer::Wgpu, ERenderer::WebGl, ERenderer::Canvas}) {
        if (strName == RendererName(renderer)) {
            return renderer;
        }
    }
    return std::nullopt;
}

const char* RendererName(ERenderer renderer)
{
    switch (renderer) {
    case ERenderer::Wgpu:
        return "wgpu";
    case ERenderer::WebGl:
        return "webgl";
    case ERenderer::Canvas:
        return "canvas";
    case ERenderer::Auto:
        break;
    }
    return "auto";
}

const char* FormBridgeScript()
{
    return kBridgeScript;
}

std::string CssColourFromBgr(unsigned long bgr)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", static_cast<unsigned>(bgr & 0xff),
                  static_cast<unsigned>((bgr >> 8) & 0xff),
                  static_cast<unsigned>((bgr >> 16) & 0xff));
    return buffer;
}

std::string BuildFormPage(const SFormPageSettings& settings)
{
    std::string strVars = "{";
    bool bFirst = true;
    for (const auto& [name, value] : settings.vFlashVars) {
        if (!bFirst) {
            strVars += ",";
        }
        bFirst = false;
        AppendJsonString(strVars, name);
        strVars += ":";
        AppendJsonString(strVars, value);
    }
    strVars += "}";

    // The player's configuration, one entry per line of this list.
    std::vector<std::string> vConfig = {
        "publicPath:\"/player/\"",
        "polyfills:false",
        "autoplay:\"on\"",
        "unmuteOverlay:\"hidden\"",
        "splashScreen:false",
        "letterbox:\"off\"",
        "contextMenu:\"off\"",
        "showSwfDownload:false",
        "warnOnUnsupportedContent:false",
        "allowScriptAccess:true",
        "allowNetworking:\"all\"",
        "openUrlMode:\"deny\"",
        // The movie's own full screen (after a click, as in a browser); the form follows it.
        "allowFullscreen:true",
        "logLevel:\"" + LogLevelFor(settings) + "\"",
        // Relative URLs are answered from beside the movie, as for a movie started from the
        // application's folder.
        std::string("base:\"") + kFilesBase + "\"",
        std::string("urlRewriteRules:") + kUrlRewriteRules,
    };
    if (settings.renderer != ERenderer::Auto) {
        vConfig.emplace_back(std::string("preferredRenderer:\"") +
                             (settings.renderer == ERenderer::Wgpu
                                  ? "wgpu-webgl"
                                  : RendererName(settings.renderer)) +
                             "\"");
    }
    if (!settings.strStageColour.empty()) {
        vConfig.emplace_back("backgroundColor:\"" + settings.strStageColour + "\"");
    }
    if (settings.fonts.count > 0) {
        std::string strSources;
        for (std::size_t i = 0; i < settings.fonts.count; ++i) {
            strSources += (i == 0 ? "\"/font/" : ",\"/font/") + std::to_string(i) + "\"";
        }
        vConfig.emplace_back("fontSources:[" + strSources + "]");
        std::string strDefaults;
        for (const auto& [strName, vFamilies] : settings.fonts.vDefaults) {
            std::string strList;
            for (const std::string& strFamily : vFamilies) {
                strList += (strList.empty() ? "" : ",") + Utf8Literal(strFamily);
            }
            strDefaults +=
                (strDefaults.empty() ? "" : ",") + Utf8Literal(strName) + ":[" + strList + "]";
        }
        vConfig.emplace_back("defaultFonts:{" + strDefaults + "}");
    }
    if (!settings.bScale) {
        vConfig.emplace_back("scale:\"noScale\"");
    }
    std::string strConfig;
    for (const std::string& strEntry : vConfig) {
        strConfig += (strConfig.empty() ? "" : ",") + strEntry;
    }

    std::string strPage =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title>\n<style>"
        "html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:" +
        settings.strBackground +
        "}#stage{width:100%;height:100%}</style>\n"
        "<script>window.RufflePlayer={config:{" +
        strConfig + "}};</script>\n";
    // Before the player's script, so that nothing of the player sees the page's own fetch or
    // Function constructor.
    if (!settings.bBare) {
        strPage += settings.bNativeChannel ? "<script>window.kivUseNative=true;</script>\n" : "";
        strPage += "<script>";
        strPage += kBridgeScript;
        strPage += "</script>\n";
    }
    strPage += "<script src=\"/player/ruffle.js\"></script>\n";
    strPage +=
        "</head><body><div id=\"stage\"></div><script>\n"
        "(function(){var ruffle=window.RufflePlayer.newest();"
        "var player=ruffle.createPlayer();player.style.width=\"100%\";"
        "player.style.height=\"100%\";document.getElementById(\"stage\")"
        ".appendChild(player);window.kivPlayer=player;" +
        (settings.bBare ? std::string()
                        : "try{window.kivAttach(player," + std::to_string(settings.formId) +
                              (settings.bTraceMovie ? ",true" : ",false") +
                              ");}catch(e){console.warn(\"kiv: \"+e);}") +
        "player.load({url:" +
        InPageLiteral(std::wstring(settings.strMovieUrl.begin(), settings.strMovieUrl.end())) +
        ",parameters:" + strVars + "});})();\n</script></body></html>\n";
    return strPage;
}

} // namespace kiv::linuxhost
