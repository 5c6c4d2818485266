#include "linuxrunner/FormPage.h"

#include "linuxrunner/WebBridge.h"

#include <cstdio>

namespace kiv::linuxhost {

namespace {

// The bridge half that lives in the page. Ruffle resolves an ExternalInterface call's name as a
// script expression from the window ("kiv.Application.maximize"), so "kiv" is a callable proxy
// of any depth; a call goes synchronously to the host and its answer is the call's value.
// Host-to-movie calls wait until the movie has registered its callback, then go out in order.
const char kBridgeScript[] = R"JS(
(function () {
  "use strict";
  var native = window.kivUseNative && typeof window.kivNativeCall === "function" ?
      window.kivNativeCall : null;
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
  function node(path) {
    return new Proxy(function () {}, {
      get: function (target, key) {
        if (typeof key !== "string" || key === "then" || key === "toJSON") {
          return undefined;
        }
        return node(path + "." + key);
      },
      apply: function (target, self, args) {
        return forward(path, args);
      }
    });
  }
  window.kiv = node("kiv");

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

    std::string strPage =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title>\n<style>"
        "html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:" +
        settings.strBackground +
        "}#stage{width:100%;height:100%}</style>\n"
        "<script>window.RufflePlayer={config:{publicPath:\"/player/\",polyfills:false,"
        "autoplay:\"on\",unmuteOverlay:\"hidden\",splashScreen:false,letterbox:\"off\","
        "contextMenu:\"off\",showSwfDownload:false,warnOnUnsupportedContent:false,"
        "allowScriptAccess:true,allowNetworking:\"all\",openUrlMode:\"deny\",logLevel:\"" +
        settings.strLogLevel + "\"" +
        (settings.bAnyRenderer ? std::string() : std::string(",preferredRenderer:\"canvas\"")) +
        (settings.bScale ? std::string() : std::string(",scale:\"noScale\"")) +
        "}};</script>\n<script src=\"/player/ruffle.js\"></script>\n";
    if (!settings.bBare) {
        strPage += settings.bNativeChannel ? "<script>window.kivUseNative=true;</script>\n" : "";
        strPage += "<script>";
        strPage += kBridgeScript;
        strPage += "</script>\n";
    }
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
