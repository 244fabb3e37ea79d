// The Flash control's page script (see FlashControl.html): the player's settings and window.fx,
// which the control calls. Only the bridge movie is asked anything; the movies call nothing here.
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, letterbox: "on", contextMenu: "off",
  showSwfDownload: false, warnOnUnsupportedContent: false, allowScriptAccess: true, polyfills: false,
  logLevel: "warn", openUrlMode: "deny", preferredRenderer: "canvas", quality: "high"
};
(function () {
  "use strict";
  // How long a movie may take to show its first frame before it counts as failed.
  var LOAD_MS = 10000;
  // Frames that have not moved for this long mean the movie does not play.
  var STILL_MS = 400;
  var QUALITY = ["LOW", "HIGH", "LOW", "HIGH", "MEDIUM", "BEST"];

  var player = null;      // the <ruffle-player> element, made once
  var api = null;
  var state = { url: "", loop: true, quality: "HIGH" };
  var loadStarted = 0, failed = false;
  var lastFrame = -1, lastChange = 0;
  var pending = [];       // commands for the bridge before the movie is in it
  var movieBlob = null;
  var stage = "";         // the stage (size, frame rate) of the bridge the player runs
  var shown = false;      // the movie is in level 1 and shown
  var loads = 0;          // the movies given; a watch ends when another is given
  var bridges = 0;        // the bridges started
  var bridgeUp = false;   // the bridge the player runs has offered its callbacks
  var broken = false;     // the bridge missed a movie: the next one gets a fresh one
  var used = false;       // the bridge had a movie, which may have changed it: the next gets a fresh one
  var going = true;       // no Stop or GotoFrame since the last Play (or since the movie came)

  function callable() { return player && typeof player.fxCurrentFrame === "function"; }
  function bridgeReady() { return shown && callable(); }
  function call(name) {
    var args = Array.prototype.slice.call(arguments, 1);
    if (!bridgeReady()) { pending.push([name, args]); return null; }
    return player[name].apply(player, args);
  }
  function flush() {
    while (pending.length && bridgeReady()) { var c = pending.shift(); player[c[0]].apply(player, c[1]); }
  }
  function bytesOf(b64) {
    var text = atob(b64), bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function num(v) { return typeof v === "number" && isFinite(v) ? v : 0; }

  function makePlayer() {
    player = window.RufflePlayer.newest().createPlayer();
    document.getElementById("stage").appendChild(player);
    api = player.ruffle ? player.ruffle() : player;
    // The play button a suspended player shows is never wanted here.
    if (player.shadowRoot) {
      var style = document.createElement("style");
      style.textContent = "#play-button, #unmute-overlay, #splash-screen { display: none !important; }";
      player.shadowRoot.appendChild(style);
    }
  }

  // Starts a bridge of the stage given (its key) in a player of its own; the movie comes later.
  // One start at a time: a player started while another starts can end up under the wrong one.
  var starting = Promise.resolve();
  function startBridge(bridgeB64, stageKey) {
    if (!player) makePlayer();
    var mine = ++bridges;
    stage = stageKey;
    bridgeUp = false;
    broken = false;
    used = false;
    var options = { data: bytesOf(bridgeB64).buffer, swfFileName: "bridge.swf", parameters: { fxBridge: String(mine) },
                    quality: state.quality.toLowerCase() };
    starting = starting.then(function () {
      if (mine !== bridges) return null;  // a later one is wanted
      return api.load(options).catch(function () {
        if (mine !== bridges) return;
        stage = "";
        if (state.url) failed = true;
      });
    });
  }
  // Whether the bridge started last has offered its callbacks (those of an earlier one may still
  // answer while it starts).
  function upNow() {
    if (!bridgeUp && callable() && typeof player.fxBridgeNumber === "function")
      bridgeUp = Number(player.fxBridgeNumber()) === bridges;
    return bridgeUp;
  }
  // Whether the player runs a bridge that may take the next movie.
  function fresh() { return !broken && !used && player; }

  // Hands the movie to the bridge once it is up and waits for the movie in level 1; then runs
  // the commands given meanwhile and has the bridge show it at once: its first frame comes after
  // them, as a movie's own first actions do. A Play or Stop before the first GotoFrame only says
  // whether the movie goes on from its first frame, which the player may have run already: run
  // as it stands, a Play would take the movie past a stop of that frame.
  function watch(load, show, handed) {
    if (load !== loads || failed) return;
    try {
      if (!handed && upNow()) {
        handed = true;
        used = true;
        player.fxLoad(state.url);
      } else if (handed && num(player.fxTotalFrames()) > 0 && String(player.fxUrl()) === state.url) {
        var moved = false;
        going = true;
        pending = pending.filter(function (c) {
          if (c[0] === "fxPlay" || c[0] === "fxStop") {
            going = c[0] === "fxPlay";
            return moved;
          }
          if (c[0] === "fxGoto") {
            moved = true;
            going = false;
          }
          return true;
        });
        shown = true;
        flush();
        player.fxShow.apply(player, show.concat([going]));
        return;
      }
    } catch (e) {
      broken = true;
    }
    if (Date.now() - loadStarted < LOAD_MS) setTimeout(function () { watch(load, show, handed); }, 1);
    else broken = true;
  }

  window.fx = {
    // A movie as the control downloaded it (base64), with the bridge movie the control made
    // for it (the movie's stage size, frame rate and background), the key of that stage, and
    // what the bridge shows the movie with (background, stage rectangle): the page reaches no
    // network.
    loadData: function (bridgeB64, movieB64, stageKey, show) {
      if (movieBlob) URL.revokeObjectURL(movieBlob);
      movieBlob = URL.createObjectURL(new Blob([bytesOf(movieB64)], { type: "application/x-shockwave-flash" }));
      state.url = movieBlob;
      failed = false;
      shown = false;
      loadStarted = Date.now();
      lastFrame = -1;
      lastChange = 0;
      pending = [];
      going = true;
      var load = ++loads;
      // A bridge started for this stage that has had no movie yet takes it; any other case
      // needs a bridge of its own.
      if (!fresh() || stage !== stageKey) startBridge(bridgeB64, stageKey);
      watch(load, show, false);
      call("fxSetLoop", state.loop);
    },
    // The bridge for a movie whose bytes are still on their way, started meanwhile.
    prepare: function (bridgeB64, stageKey) {
      if (!fresh() || stage !== stageKey) startBridge(bridgeB64, stageKey);
    },
    // Forgets the movie (stopped where it is) until the next one is given.
    unload: function () {
      state.url = "";
      failed = false;
      pending = [];
      if (bridgeReady()) player.fxStop();
      shown = false;
    },
    // A Play the control gave while the movie loaded (`early`) that comes once the movie is shown
    // was answered by the show: unless stopped since, the movie went on from its first frame,
    // whose own actions had the last word.
    play: function (early) {
      if (early && shown && going) return;
      going = true;
      lastChange = Date.now();
      call("fxPlay");
    },
    stop: function () { going = false; lastChange = 0; call("fxStop"); },
    gotoFrame: function (n) { going = false; lastChange = 0; lastFrame = Number(n) + 1; call("fxGoto", Number(n)); },
    setLoop: function (on) { state.loop = !!on; call("fxSetLoop", !!on); },
    setQuality: function (q) {
      state.quality = QUALITY[q] || "HIGH";
      call("fxSetQuality", state.quality);
    },
    poll: function () {
      flush();
      // "page": the page is still the one the control opened, its player in it.
      var r = { page: !!document.getElementById("stage") && (!player || player.isConnected),
                ready: bridgeReady(), failed: failed, cf: 0, tf: 0, fl: 0, bl: 0, bt: 0, playing: false,
                quality: state.quality, loop: state.loop };
      if (r.ready && state.url) {
        r.cf = num(player.fxCurrentFrame());
        r.tf = num(player.fxTotalFrames());
        r.fl = num(player.fxFramesLoaded());
        r.bl = num(player.fxBytesLoaded());
        var total = player.fxBytesTotal();
        r.bt = num(total);
        if (total === -1 || (r.tf === 0 && Date.now() - loadStarted > LOAD_MS)) failed = true;
        var now = Date.now();
        if (r.cf !== lastFrame) {
          if (lastFrame !== -1) lastChange = now;
          lastFrame = r.cf;
        }
        r.playing = r.tf > 0 && now - lastChange < STILL_MS;
      } else if (state.url && Date.now() - loadStarted > LOAD_MS) {
        failed = true;
      }
      r.failed = failed;
      return r;
    }
  };
  window.fxLoaded = true;
})();
