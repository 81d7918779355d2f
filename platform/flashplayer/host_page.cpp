// The player page's HTML and script, and the quoting of texts put into scripts.
#include "platform/flashplayer/host_page.h"

namespace flashplayer {

namespace {
// The page script. `pagora.open` makes a player element per movie; its fscommands and failures
// go to a queue that `pagora.drain` hands to the host with the players' playing states.
constexpr char kPage[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0;background:transparent;overflow:hidden}
ruffle-player{position:absolute;display:block;left:0;top:0}</style>
<script>
(function () {
  "use strict";
  var origin = location.protocol;
  // The engine's fetch cannot read a custom scheme: ours goes through XMLHttpRequest, anything
  // else is refused here (and blocked again by the host).
  window.fetch = function (input) {
    var url = new URL(typeof input === "string" ? input : (input && input.url) || String(input), location.href);
    if (url.protocol !== origin) return Promise.reject(new TypeError("blocked"));
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open("GET", url.href);
      xhr.responseType = "arraybuffer";
      xhr.onload = function () {
        if (xhr.status && xhr.status !== 200) { reject(new TypeError("missing")); return; }
        resolve(new Response(xhr.response, {status: 200,
          headers: {"Content-Type": xhr.getResponseHeader("Content-Type") || "application/octet-stream"}}));
      };
      xhr.onerror = function () { reject(new TypeError("failed")); };
      xhr.send();
    });
  };
  // Compiling from a made-up response needs the plain path.
  WebAssembly.instantiateStreaming = undefined;
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {publicPath: origin + "//host/emulator/", polyfills: false};

  var budget = %BUDGET%;
  var players = {}, events = [], counts = {}, dropped = {};
  function queue(id, kind, a, b) {
    counts[id] = (counts[id] || 0) + 1;
    if (counts[id] > budget) { dropped[id] = (dropped[id] || 0) + 1; return; }
    events.push([id, kind, String(a), String(b)]);
  }
  function callback(id, name, args) {
    var p = players[id];
    if (!p) return;
    try { p.api.callExternalInterface.apply(p.api, [name].concat(args)); } catch (e) {}
  }
  window.pagora = {
    open: function (id, x, y, w, h, options) {
      var element = window.RufflePlayer.newest().createPlayer();
      var p = {element: element, api: element.ruffle(1)};
      element.style.left = x + "px"; element.style.top = y + "px"; element.style.width = w + "px"; element.style.height = h + "px";
      document.body.appendChild(element);
      p.api.addFSCommandHandler(function (command, args) { queue(id, "fs", command, args); return true; });
      players[id] = p;
      var config = {
        url: origin + "//host/movie/" + id + "/movie.swf", base: origin + "//host/movie/" + id + "/",
        allowScriptAccess: true, allowNetworking: "all", openUrlMode: "deny", preferredRenderer: "canvas",
        wmode: options.transparent ? "transparent" : "opaque", autoplay: "on", unmuteOverlay: "hidden",
        letterbox: "off", splashScreen: false, preloader: false, contextMenu: "off", menu: options.menu,
        scale: options.scale, parameters: options.vars, backgroundColor: null, logLevel: "error",
        maxExecutionDuration: 5, allowFullscreen: false, showSwfDownload: false
      };
      Promise.resolve(p.api.load(config))
        .catch(function (e) { queue(id, "fail", e, ""); });
    },
    place: function (id, x, y, w, h) {
      var p = players[id];
      if (!p) return;
      var s = p.element.style;
      s.left = x + "px"; s.top = y + "px"; s.width = w + "px"; s.height = h + "px";
    },
    close: function (id) {
      var p = players[id];
      if (!p) return;
      delete players[id];
      try { p.element.remove(); } catch (e) {}
    },
    play: function (id) { var p = players[id]; if (p) { try { p.api.resume(); } catch (e) {} } },
    pause: function (id) { var p = players[id]; if (p) { try { p.api.suspend(); } catch (e) {} } },
    call: callback,
    drain: function () {
      var out = {events: events, dropped: dropped, playing: {}};
      for (var id in players) out.playing[id] = !!players[id].api.isPlaying;
      events = []; counts = {}; dropped = {};
      return JSON.stringify(out);
    }
  };
})();
</script>
<script src="emulator/ruffle.js"></script>
</head><body></body></html>
)HTML";
}  // namespace

// Fills the command limit into the page template. The script counts each movie's queued events
// against it and starts again at zero with every drain, so the limit holds from one drain to the
// next and not for a fixed time. Events beyond it are not kept, only counted in `dropped`.
QByteArray HostPageHtml() {
  // The constructor copies the literal, so the replacement below changes this copy and the
  // template stays whole for the next call.
  QByteArray page(kPage);
  // The mark stands where the script expects a bare number, so plain decimal digits go in without
  // quotes: a limit of 50 would read `var budget = 50;`. The name between the percent signs must
  // stay the same here and in the template.
  page.replace("%BUDGET%", QByteArray::number(kCommandsPerFrame));
  return page;
}

// Turns any text into a complete JavaScript string literal, quotes included, so callers must not
// add their own. The result is printable ASCII only: a"b becomes "a\"b", and an empty text becomes
// a pair of quotes.
QString JsString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // A bare quote would end the literal early, and a bare backslash would swallow the character
    // after it.
    if (u == '"' || u == '\\') {
      out += QLatin1Char('\\');
      out += c;
    } else if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
    }
  }
  out += QLatin1Char('"');
  return out;
}

}  // namespace flashplayer
