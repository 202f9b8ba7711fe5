// The page around the game: one game per browser profile, the progress folder kept in the
// browser's IndexedDB, and the small status the page exposes to tests and tools. Runs before the
// game's module starts; the game waits on the run dependencies added here.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var PROGRESS = '/progress';
  var page = { message: '', persistent: false, storeChanged: false, flushing: false,
    offline: 'none', hidden: document.hidden };
  Module.page = page;

  function line(id, text) {
    var el = document.getElementById(id);
    if (el) { el.textContent = text; el.hidden = !text; }
  }
  // One line over the game; also what gameStatus() reports.
  Module.showMessage = function (text) { page.message = text; line('message', text); };

  // The game's own status (a JSON object) once it runs, else what the page knows.
  window.gameStatus = function () {
    var s = { ready: false };
    if (Module.calledRun && Module._slots_status) {
      try { s = JSON.parse(UTF8ToString(Module._slots_status())); } catch (e) { s = { ready: false }; }
    }
    s.message = page.message;
    s.persistent = page.persistent;
    s.offline = page.offline;
    s.controlled = !!(navigator.serviceWorker && navigator.serviceWorker.controller);
    s.hidden = page.hidden;
    return s;
  };

  // For screen readers. The live region says each line the game announces (the last ones are
  // kept in page.announced for tests); the same line twice in a row is said twice.
  page.announced = [];
  Module.announce = function (text) {
    var el = document.getElementById('announce');
    page.announced.push(text);
    if (page.announced.length > 50) page.announced.shift();
    if (!el) return;
    el.textContent = el.textContent === text ? text + '\u00a0' : text;
  };
  // The game's controls as invisible buttons over the canvas, in the game's own order and
  // names (the draw list's), with the keyboard's focus as the active one. A screen reader's
  // press of one presses the game's control.
  Module.setControls = function (json) {
    var list;
    try { list = JSON.parse(json); } catch (e) { return; }
    var layer = document.getElementById('controls');
    if (!layer) return;
    while (layer.children.length > list.controls.length) layer.removeChild(layer.lastChild);
    while (layer.children.length < list.controls.length) {
      var b = document.createElement('button');
      b.type = 'button';
      b.tabIndex = -1;
      b.id = 'control-' + layer.children.length;
      b.addEventListener('click', function (e) {
        var i = +e.currentTarget.id.slice(8);
        if (Module._slots_press_control) Module._slots_press_control(i);
      });
      layer.appendChild(b);
    }
    var active = '';
    list.controls.forEach(function (c, i) {
      var b = layer.children[i];
      if (b.getAttribute('aria-label') !== c.name) b.setAttribute('aria-label', c.name);
      b.style.left = (100 * c.x / list.w) + '%';
      b.style.top = (100 * c.y / list.h) + '%';
      b.style.width = (100 * c.w / list.w) + '%';
      b.style.height = (100 * c.h / list.h) + '%';
      if (c.focused) active = b.id;
    });
    if (active) layer.setAttribute('aria-activedescendant', active);
    else layer.removeAttribute('aria-activedescendant');
  };

  // The offline copy (sw.js): registered once the page has loaded, so that its download does not
  // compete with the game's. Where the browser has no workers, or the worker fails to install,
  // the page plays online as before; the reason is in the status and the console.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) {
      page.offline = 'unavailable';
      return;
    }
    page.offline = 'installing';
    var failed = function (why) {
      page.offline = 'failed: ' + why;
      console.warn('The game will not play offline: ' + why);
    };
    var watch = function (worker) {
      worker.addEventListener('statechange', function () {
        if (worker.state === 'redundant' && page.offline === 'installing')
          failed('the offline copy did not install');
      });
    };
    navigator.serviceWorker.addEventListener('message', function (e) {
      if (e.data && e.data.installFailed && page.offline !== 'ready') failed(e.data.installFailed);
    });
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(function (reg) {
      if (reg.installing) watch(reg.installing);
      reg.addEventListener('updatefound', function () { if (reg.installing) watch(reg.installing); });
      return navigator.serviceWorker.ready;
    }).then(function () {
      page.offline = 'ready';
    }, function (e) {
      failed(e && e.message ? e.message : String(e));
    });
  }
  window.addEventListener('load', function () {
    try { registerWorker(); } catch (e) { page.offline = 'failed: ' + e.message; }
  });

  // A hidden tab plays no sound (the browser stops its frames by itself). The mixer's output is
  // the page's one AudioContext, made by SDL.
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  document.addEventListener('visibilitychange', function () {
    page.hidden = document.hidden;
    var ctx = audioContext();
    if (!ctx) return;
    if (document.hidden) ctx.suspend().catch(function () {});
    else ctx.resume().catch(function () {});
  });

  // On a phone a tap asks for the whole screen (where the browser allows it; a refusal is not
  // asked again in this page) and for landscape.
  var fullscreenRefused = false;
  document.addEventListener('pointerup', function (e) {
    if (e.pointerType !== 'touch' || fullscreenRefused || document.fullscreenElement) return;
    var el = document.documentElement;
    if (!document.fullscreenEnabled || !el.requestFullscreen) return;
    try {
      el.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock)
          screen.orientation.lock('landscape').catch(function () {});
      }, function () { fullscreenRefused = true; });
    } catch (err) { fullscreenRefused = true; }
  });

  // A write to a file of the progress folder marks it for the next flush.
  function watchWrites() {
    var write = FS.write;
    FS.write = function (stream) {
      if (stream && stream.path && stream.path.indexOf(PROGRESS + '/') === 0) page.storeChanged = true;
      return write.apply(this, arguments);
    };
    ['unlink', 'rename', 'truncate', 'ftruncate'].forEach(function (name) {
      var op = FS[name];
      FS[name] = function () { page.storeChanged = true; return op.apply(this, arguments); };
    });
  }

  // Starts copying the progress folder to IndexedDB when a file in it changed. The game runs no
  // frame while a copy is under way, so what it committed is stored before it goes on.
  Module.flushStore = function () {
    if (!page.persistent || page.flushing || !page.storeChanged) return;
    page.storeChanged = false;
    page.flushing = true;
    FS.syncfs(false, function (err) {
      page.flushing = false;
      if (err) {
        page.persistent = false;
        Module.showMessage('Progress will not be saved in this window (the browser refused to store it)');
      }
    });
  };
  Module.storeBusy = function () { return page.flushing; };

  function openProgress(done) {
    FS.mkdir(PROGRESS);
    var privateWindow = function () {
      page.persistent = false;
      Module.showMessage('Progress will not be saved in this window');
      done();
    };
    var idb;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) { privateWindow(); return; }
    try {
      FS.mount(IDBFS, {}, PROGRESS);
    } catch (e) { privateWindow(); return; }
    FS.syncfs(true, function (err) {
      if (err) {
        try { FS.unmount(PROGRESS); } catch (e) {}
        privateWindow();
        return;
      }
      page.persistent = true;
      done();
    });
  }

  // The page's loading screen (in shell.html, so it shows from the first paint): the download's
  // progress as the runtime reports it, gone once the game runs.
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    var fill = document.getElementById('loading-fill');
    if (fill && m && +m[2] > 0) fill.style.width = Math.min(100, (100 * m[1]) / m[2]) + '%';
  };
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () {
    var loading = document.getElementById('loading');
    if (loading) loading.hidden = true;
    // The keys reach the game wherever the page's focus is; the layer takes it so that a
    // screen reader follows the game's focus.
    var layer = document.getElementById('controls');
    if (layer && (!document.activeElement || document.activeElement === document.body)) layer.focus();
  });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    watchWrites();
    addRunDependency('progress');
    addRunDependency('one-tab');
    openProgress(function () { removeRunDependency('progress'); });
    // The lock is held for as long as the page lives. A second tab finds it taken, says so and
    // waits: it starts once the other tab is closed.
    if (navigator.locks && navigator.locks.request) {
      var taken = 'The game is already open in another tab of this browser; it starts here when that tab is closed.';
      var hold = function () {
        if (page.message === taken) Module.showMessage('');
        removeRunDependency('one-tab');
        return new Promise(function () {});
      };
      navigator.locks.request('golden-reels-game', { ifAvailable: true }, function (lock) {
        if (lock) return hold();
        Module.showMessage(taken);
        navigator.locks.request('golden-reels-game', hold);
      });
    } else {
      removeRunDependency('one-tab');
    }
  });
  Module.canvas = document.getElementById('canvas');
  Module.print = function (t) { console.log(t); };
  Module.printErr = function (t) { console.warn(t); };
})();
