// The page around the game: options from the address, the loading screen, saves on IndexedDB, the
// tab's visibility, sound after the first touch and the offline cache.
'use strict';
(function () {
  // Points of the start-up on the performance timeline; the browser test reads them back.
  const mark = (what) => performance.mark('sc-' + what);
  mark('shell');
  const params = new URLSearchParams(location.search);
  // ?level=20&seed=5&autoplay&zombie -> --level 20 --seed 5 --autoplay --zombie. The page's own
  // parameters (pr: the pixel-ratio cap, scale: a fixed render scale, stats: frame-time recording) stay
  // out of the program's options.
  const pageOnly = new Set(['pr', 'stats', 'scale']);
  const args = [];
  for (const [name, value] of params) {
    if (pageOnly.has(name) || !/^[a-z][a-z0-9-]*$/.test(name)) continue;
    args.push('--' + name);
    if (value !== '') args.push(value);
  }

  const loading = document.getElementById('loading');
  const fill = loading.querySelector('.fill');
  const note = loading.querySelector('.note');
  const canvas = document.getElementById('canvas');
  const state = window.scState = { started: false, scene: '', firstFrameMs: 0, saves: 0, savesPending: 0, frameTimes: null, failed: '' };

  const DB_NAME = 'sugarcolony', STORE = 'files', DIR = '/data';
  let db = null;

  function openDb() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open(DB_NAME, 1);
      req.onupgradeneeded = () => req.result.createObjectStore(STORE);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }

  // Reads the stored files into the data folder before the program starts.
  function loadData() {
    const FS = Module.FS;
    FS.mkdir(DIR);
    Module.addRunDependency('sc-data');
    const done = () => Module.removeRunDependency('sc-data');
    if (!window.indexedDB) { console.warn('sc: no IndexedDB here; progress lasts as long as this tab'); done(); return; }
    openDb().then((d) => {
      db = d;
      const tx = d.transaction(STORE, 'readonly');
      const keys = tx.objectStore(STORE).getAllKeys();
      const values = tx.objectStore(STORE).getAll();
      tx.oncomplete = () => {
        keys.result.forEach((k, i) => { if (/^[^/]+$/.test(k)) FS.writeFile(DIR + '/' + k, values.result[i]); });
        mark('saves-read');
        done();
      };
      tx.onerror = () => { console.warn('sc: cannot read the saved progress: ' + tx.error); done(); };
    }).catch((e) => { console.warn('sc: saves stay in this tab only: ' + e); done(); });
  }

  function fail(text) {
    state.failed = text;
    loading.classList.remove('gone', 'hidden');
    note.textContent = text;
    console.error('sc: ' + text);
  }

  function setProgress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text !== undefined) note.textContent = text;
  }

  // The program's code is fetched and compiled from the first moment, while the page's script still
  // downloads and parses (emscripten's own loader would start it only once that script runs). A host
  // that serves .wasm under another type cannot stream it: the bytes are compiled in one piece then.
  mark('wasm-fetch');
  const wasmFile = 'sugarcolony.wasm';
  const compiled = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch(wasmFile, { credentials: 'same-origin' }))
    : Promise.reject(new Error('no streaming compile')))
    .catch(() => fetch(wasmFile, { credentials: 'same-origin' })
      .then((r) => { if (!r.ok) throw new Error(`${wasmFile}: ${r.status}`); return r.arrayBuffer(); })
      .then((bytes) => WebAssembly.compile(bytes)))
    .then((m) => { mark('wasm-compiled'); return m; });

  const maxRatio = parseFloat(params.get('pr'));
  const cappedRatio = () => Math.min((typeof devicePixelRatio == 'number' && devicePixelRatio) || 1, maxRatio > 0 ? maxRatio : 1.5);

  // The render scale: a machine that cannot draw every pixel at the display's refresh draws fewer, the
  // browser stretching the picture to the canvas's size. It drops a step when the median frame of a
  // window of frames misses the refresh, and climbs back a step after a run of windows that all made it
  // (slowly where a step above has missed before); the next start begins where it settled. The drawable
  // keeps at least 0.6 pixels per CSS pixel. ?scale=N holds it at N (1: every pixel, the raw figures).
  const scaler = {
    fixed: parseFloat(params.get('scale')) > 0,
    scale: 1, window: [], last: 0, calm: 0, missedAt: Infinity,
    kWindow: 60, kStep: 0.85, kMinRatio: 0.6, kMissMs: 20, kMadeMs: 17.5,
    set(scale) {
      this.scale = scale;
      Module.scRenderScale = scale;
      state.renderScale = scale;
      try { localStorage.setItem(SCALE_KEY, String(scale)); } catch (e) { /* private mode: the next start measures again */ }
      // SDL sizes the drawable again on a resize, asking for the pixel ratio (web/library_sc.js).
      window.dispatchEvent(new Event('resize'));
    },
    tick(now) {
      // The game's own frames only: the loading screens before the first one are no measure of play.
      if (this.fixed || !state.firstFrameMs) return;
      if (this.last) this.window.push(now - this.last);
      this.last = now;
      if (this.window.length < this.kWindow) return;
      const median = this.window.sort((a, b) => a - b)[this.kWindow >> 1];
      this.window.length = 0;
      const floor = Math.min(1, this.kMinRatio / cappedRatio());
      if (median > this.kMissMs) {
        this.calm = 0;
        if (this.scale > floor) { this.missedAt = this.scale; this.set(Math.max(floor, this.scale * this.kStep)); }
        return;
      }
      if (median > this.kMadeMs || this.scale >= 1) { this.calm = 0; return; }
      const up = Math.min(1, this.scale / this.kStep);
      if (++this.calm >= (up >= this.missedAt - 1e-6 ? 20 : 4)) { this.calm = 0; this.set(up); }
    },
  };
  // A later start begins at the scale the last one settled at, so that its loading screen runs at pace too.
  const SCALE_KEY = 'sc-render-scale';
  let stored = NaN;
  try { stored = parseFloat(localStorage.getItem(SCALE_KEY)); } catch (e) { /* no storage: start at every pixel */ }
  scaler.scale = scaler.fixed ? Math.min(1, parseFloat(params.get('scale')))
    : stored > 0 ? Math.min(1, Math.max(stored, Math.min(1, scaler.kMinRatio / cappedRatio()))) : 1;
  state.renderScale = scaler.scale;
  window.Module = {
    arguments: args,
    canvas: canvas,
    // Capped pixel ratio of the drawable (web/library_sc.js reads it): a phone's 3x screen would cost
    // nine times the pixels of its CSS size. At 1.5 a 390x844 phone draws about as many pixels as the
    // 540x960 window and holds its frame rate under software WebGL; at 2 it drew at half of it.
    scMaxPixelRatio: maxRatio > 0 ? maxRatio : 1.5,
    scRenderScale: scaler.scale,
    instantiateWasm: (imports, ready) => {
      compiled.then((m) => WebAssembly.instantiate(m, imports).then((instance) => { mark('wasm-ready'); ready(instance, m); }))
        .catch((e) => fail('the game cannot start: ' + e));
      return {};  // the exports come through ready()
    },
    preRun: [() => mark('prerun'), loadData],
    onRuntimeInitialized: () => mark('runtime'),
    print: (text) => console.log(text),
    // The engine log writes warnings and errors to stderr; only errors are errors on the console.
    printErr: (text) => (/\berror\b|\bcritical\b/i.test(text) ? console.error(text) : console.warn(text)),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) setProgress(0.9 * Number(m[1]) / Number(m[2]), 'Loading…');
    },
    onAbort: (what) => fail('the game stopped: ' + what),
    // Called by the program.
    scStarted: () => {
      mark('started');
      state.started = true;
      setProgress(1, '');
      requestAnimationFrame(() => requestAnimationFrame(() => loading.classList.add('gone')));
      // Faded out, it leaves the page: a see-through layer over the canvas would still be blended over
      // every frame, at the screen's full pixel count.
      loading.addEventListener('transitionend', () => { if (loading.classList.contains('gone')) loading.classList.add('hidden'); });
    },
    scLoading: (percent) => { state.loadingPercent = percent; },
    scFrameShown: (scene) => {
      state.scene = scene;
      if (!state.firstFrameMs) {
        state.firstFrameMs = performance.now();
        mark('first-frame');
        setTimeout(registerWorker, 1000);
      }
      console.log('sc: frame ' + scene + ' ' + Math.round(performance.now()) + 'ms');
    },
    scFrameTime: (ms) => {
      if (state.frameTimes) state.frameTimes.push(ms);
      scaler.tick(performance.now());
    },
    scFailed: (text) => fail(text),
    // Copies the data folder to IndexedDB in one transaction, queued before the game goes on.
    scSyncData: () => {
      if (!db) return;
      const FS = Module.FS;
      try {
        const tx = db.transaction(STORE, 'readwrite');
        const store = tx.objectStore(STORE);
        store.clear();
        for (const name of FS.readdir(DIR)) {
          const path = DIR + '/' + name;
          // A rollback journal is mid-commit; the database beside it is whole at each sync.
          if (name === '.' || name === '..' || name.endsWith('-journal') || !FS.isFile(FS.stat(path).mode)) continue;
          store.put(FS.readFile(path), name);
        }
        state.savesPending++;
        tx.oncomplete = () => { state.saves++; state.savesPending--; };
        tx.onabort = () => { state.savesPending--; console.error('sc: cannot save the progress: ' + tx.error); };
      } catch (e) {
        console.error('sc: cannot save the progress: ' + e);
      }
    },
  };
  if (params.has('stats')) state.frameTimes = [];

  // Hidden tab: the game pauses and saves as on a focus loss; shown again, it resumes.
  function visibility() {
    scaler.last = 0;  // the hidden time is no frame
    scaler.window.length = 0;
    if (state.started && Module._sc_web_set_hidden) Module._sc_web_set_hidden(document.hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', visibility);
  window.addEventListener('pagehide', () => { if (state.started && Module._sc_web_set_hidden) Module._sc_web_set_hidden(1); });

  // Browsers keep sound off until the player touches the page: the game opens its audio device then,
  // inside the gesture, so that its audio context starts running.
  const unlock = () => {
    if (!state.started || !Module._sc_web_open_audio) return;
    Module._sc_web_open_audio();
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
    if (ctx && ctx.state === 'running') for (const t of ['touchstart', 'pointerdown', 'keydown']) document.removeEventListener(t, unlock, true);
  };
  for (const t of ['touchstart', 'pointerdown', 'keydown']) document.addEventListener(t, unlock, true);

  if (!window.WebGL2RenderingContext) fail('this browser has no WebGL 2');

  // The offline copy downloads every file once more: it waits until the game is on screen, so that it
  // takes nothing from the first start.
  function registerWorker() {
    if (registerWorker.done || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    registerWorker.done = true;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('sc: no offline copy: ' + e));
  }
  state.registerWorker = registerWorker;
})();
