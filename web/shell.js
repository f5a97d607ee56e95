// The page around the game: options from the address, the loading screen, saves on IndexedDB, the
// tab's visibility, sound after the first touch and the offline cache.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  // ?level=20&seed=5&autoplay&zombie -> --level 20 --seed 5 --autoplay --zombie. The page's own
  // parameters (pr: the pixel-ratio cap, stats: frame-time recording) stay out of the program's options.
  const pageOnly = new Set(['pr', 'stats']);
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
        done();
      };
      tx.onerror = () => { console.warn('sc: cannot read the saved progress: ' + tx.error); done(); };
    }).catch((e) => { console.warn('sc: saves stay in this tab only: ' + e); done(); });
  }

  function fail(text) {
    state.failed = text;
    loading.classList.remove('gone');
    note.textContent = text;
    console.error('sc: ' + text);
  }

  function setProgress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text !== undefined) note.textContent = text;
  }

  const maxRatio = parseFloat(params.get('pr'));
  window.Module = {
    arguments: args,
    canvas: canvas,
    // Capped pixel ratio of the drawable (web/library_sc.js reads it): a phone's 3x screen would cost
    // nine times the pixels of its CSS size. At 1.5 a 390x844 phone draws about as many pixels as the
    // 540x960 window and holds its frame rate under software WebGL; at 2 it drew at half of it.
    scMaxPixelRatio: maxRatio > 0 ? maxRatio : 1.5,
    preRun: [loadData],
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
      state.started = true;
      setProgress(1, '');
      requestAnimationFrame(() => requestAnimationFrame(() => loading.classList.add('gone')));
    },
    scLoading: (percent) => { state.loadingPercent = percent; },
    scFrameShown: (scene) => {
      state.scene = scene;
      if (!state.firstFrameMs) state.firstFrameMs = performance.now();
      console.log('sc: frame ' + scene + ' ' + Math.round(performance.now()) + 'ms');
    },
    scFrameTime: (ms) => { if (state.frameTimes) state.frameTimes.push(ms); },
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
    if (state.started && Module._sc_web_set_hidden) Module._sc_web_set_hidden(document.hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', visibility);
  window.addEventListener('pagehide', () => { if (state.started && Module._sc_web_set_hidden) Module._sc_web_set_hidden(1); });

  // Browsers keep sound off until the player touches the page.
  const unlock = () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
    if (ctx && ctx.state === 'running') for (const t of ['touchstart', 'pointerdown', 'keydown']) document.removeEventListener(t, unlock, true);
  };
  for (const t of ['touchstart', 'pointerdown', 'keydown']) document.addEventListener(t, unlock, true);

  if (!window.WebGL2RenderingContext) fail('this browser has no WebGL 2');

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('sc: no offline copy: ' + e));
  }
})();
