#include "linuxrunner/FormPage.h"

#include "linuxrunner/WebBridge.h"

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
// the page's fetch: of the page's own scheme only movies and the player's files are served to
// it (a movie cannot post a call or read a page), and a movie from anywhere else is refused, so
// no code from the network plays inside a form. Other content from the network (text, data,
// pictures, sound) loads as before.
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
  function forward(name, args) {
    var body = [String(name)];
    for (var i = 0; i < args.length; i++) {
      body.push(args[i] === undefined || args[i] === null ? "null" : String(args[i]));
    }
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
  var servedToMovies = ["/movie/", "/player/"];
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

void AppendJsonString(std::string& strOut, const std::wstring& strText)
{
    // A JavaScript literal in the subset JSON also reads.
    strOut += JsStringLiteral(strText);
}

} // namespace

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
        "logLevel:\"" + settings.strLogLevel + "\"",
    };
    if (!settings.bAnyRenderer) {
        vConfig.emplace_back("preferredRenderer:\"canvas\"");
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
        ".appendChild(player);window.kivPlayer=player;player.load({url:" +
        JsStringLiteral(std::wstring(settings.strMovieUrl.begin(), settings.strMovieUrl.end())) +
        ",parameters:" + strVars + "});})();\n</script></body></html>\n";
    return strPage;
}

} // namespace kiv::linuxhost
