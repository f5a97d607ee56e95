#!/usr/bin/env node
// The web build in a real browser: Debian's headless Chromium on software WebGL, driven through the
// DevTools protocol, opening build/web from a local server.
//   node browser_test.js BUILD_WEB_DIR            the checks; ends with "N passed, N failed, N skipped"
//   node browser_test.js BUILD_WEB_DIR --bench    figures only (first frame, frame times, transfer sizes)
//   node browser_test.js BUILD_WEB_DIR --screenshot FILE [--level N]   a phone-sized picture of a level
//                                                                        in play (level 1 unless named)
// SC_WEB_CHECKS=play, =save or =zombie runs one of the groups of checks.
'use strict';
const path = require('path');
const fs = require('fs');
const puppeteer = require('puppeteer-core');
const { serve, address } = require('../../web/tools/serve.js');

const argv = process.argv.slice(2);
const root = path.resolve(argv[0] || 'build/web');
const benchMode = argv.includes('--bench');
const shotIndex = argv.indexOf('--screenshot');
const levelIndex = argv.indexOf('--level');
const shotLevel = levelIndex >= 0 ? parseInt(argv[levelIndex + 1], 10) : 1;
const chromium = process.env.SC_CHROMIUM || '/usr/bin/chromium';
const FIRST_FRAME_LIMIT_MS = 20000;  // generous: a loaded machine; the figure is reported either way

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    protocolTimeout: 240000,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--mute-audio'],
  });
}

// A page of a fresh browser context (its own IndexedDB and service worker), with every console
// error and page failure it shows collected into `errors`.
async function openPage(browser, errors, viewport, tag) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport || { width: 540, height: 960, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  page.logLines = [];
  page.on('console', (m) => {
    page.logLines.push(m.text());
    if (m.type() === 'error') errors.push(`${tag}: console: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(`${tag}: page error: ${e.message}`));
  return { context, page };
}

async function probe(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._sc_web_probe())));
}

// Where the time to the first game frame went, from the page's performance timeline: the files'
// arrival, the program's compile, the start-up's steps (web_main.cpp, shell.js) and the frames of the
// loading overlay, each as ms after navigation.
async function startupTimeline(page) {
  return page.evaluate(() => {
    const at = {};
    const nav = performance.getEntriesByType('navigation')[0];
    at.html = nav ? nav.responseEnd : 0;
    for (const e of performance.getEntriesByType('resource')) {
      const name = e.name.replace(/[?#].*$/, '').replace(/.*\//, '');
      if (/^sugarcolony\.(js|wasm|data)$/.test(name) && !at[name]) at[name] = e.responseEnd;
    }
    for (const e of performance.getEntriesByType('mark')) if (e.name.startsWith('sc-') && !at[e.name.slice(3)]) at[e.name.slice(3)] = e.startTime;
    const frames = performance.getEntriesByType('measure').filter((e) => e.name.startsWith('sc-frame'));
    const order = ['html', 'sugarcolony.js', 'sugarcolony.data', 'sugarcolony.wasm', 'wasm-compiled', 'main', 'store-open',
      'window-open', 'started', 'first-frame'];
    const steps = order.filter((k) => at[k]).map((k) => `${k} ${Math.round(at[k])}`);
    const work = frames.reduce((a, e) => a + e.duration, 0);
    const longest = frames.reduce((a, e) => Math.max(a, e.duration), 0);
    return `${steps.join(', ')}; ${frames.length} frames of the loading overlay, their work ${Math.round(work)} ms ` +
      `(the longest ${Math.round(longest)} ms)`;
  });
}

// Waits until the page announces that it drew a frame of the named scene (not the loading screen).
async function waitForScene(page, scene, timeout) {
  await page.waitForFunction((s) => window.scState && window.scState.scene === s, { timeout, polling: 50 }, scene);
  return page.evaluate(() => window.scState.firstFrameMs);
}

async function waitForProbe(page, test, timeout, what) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await probe(page);
    if (test(last)) return last;
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

// Counts the pixels of a screenshot inside a box that match a colour test, decoding it in the page.
async function countPixels(page, box, test) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data, box, testSrc) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const x0 = Math.max(0, Math.round(box.x)), y0 = Math.max(0, Math.round(box.y));
    const w = Math.min(img.width - x0, Math.round(box.w)), h = Math.min(img.height - y0, Math.round(box.h));
    const px = g.getImageData(x0, y0, w, h).data;
    const fn = new Function('r', 'g', 'b', 'return ' + testSrc);
    let n = 0;
    for (let i = 0; i < px.length; i += 4) if (fn(px[i], px[i + 1], px[i + 2])) ++n;
    return n;
  }, png, box, test);
}

// A finger's touch: down, held for a few frames, up.
async function touch(page, type, x, y) {
  if (!page.touchSession) page.touchSession = await page.target().createCDPSession();
  await page.touchSession.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: Math.round(x), y: Math.round(y), id: 1 }] });
}

async function tap(page, at) {
  await touch(page, 'touchStart', at[0], at[1]);
  await sleep(120);
  await touch(page, 'touchEnd', 0, 0);
}

// Presses the mission's confirm button and waits for play to start.
async function startPlay(page) {
  for (let attempt = 0; ; ++attempt) {
    const p = await waitForProbe(page, (s) => s.buttons && s.buttons.ConfirmButton, 20000, 'the mission popup');
    await sleep(800);  // as a person reads it; the popup is still opening before
    await tap(page, p.buttons.ConfirmButton);
    try {
      return await waitForProbe(page, (s) => s.canPlay, 8000, 'play to start');
    } catch (e) {
      if (attempt === 2) throw e;
    }
  }
}

const results = [];
// One named check; `page` is the page whose last lines a failure shows.
async function check(name, fn, page) {
  const t0 = Date.now();
  try {
    const note = await fn();
    if (note && note.skip) {
      results.push({ name, state: 'skipped' });
      console.log(`skip  ${name}: ${note.skip}`);
    } else {
      results.push({ name, state: 'passed' });
      console.log(`ok    ${name}${note ? ': ' + note : ''} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    }
  } catch (e) {
    results.push({ name, state: 'failed' });
    console.log(`FAIL  ${name}: ${e.message.split('\n')[0]}`);
    if (page) console.log('      the page said last:\n        ' + page.logLines.slice(-8).join('\n        '));
  }
}

const dist = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

// A level in play: first frame, the leader on screen, a touch drag that moves it, the zombie game.
async function playChecks(url, errors) {
  const browser = await launch();
  try {
    const { page } = await openPage(browser, errors, null, 'level 1');
    let firstFrame = 0;
    await check('a first game frame appears', async () => {
      await page.goto(url + '?level=1&seed=5');
      firstFrame = await waitForScene(page, 'Game', FIRST_FRAME_LIMIT_MS);
      return `${Math.round(firstFrame)} ms after navigation\n      (${await startupTimeline(page)})`;
    });
    await check('a touch drag moves the leader', async () => {
      const before = (await startPlay(page)).leader;
      // The joystick takes presses on the upper three quarters of the screen: a thumb pushing up.
      await touch(page, 'touchStart', 270, 600);
      for (let i = 1; i <= 10; ++i) { await touch(page, 'touchMove', 270, 600 - 8 * i); await sleep(30); }
      for (let i = 0; i < 30; ++i) { await touch(page, 'touchMove', 270 + (i % 2), 520); await sleep(50); }
      const during = (await probe(page)).leader;
      await touch(page, 'touchEnd', 0, 0);
      const moved = dist(before, during);
      if (!(moved > 1)) throw new Error(`the leader moved ${moved.toFixed(2)} units (from ${before} to ${during})`);
      return `${moved.toFixed(1)} world units`;
    });
    await check("a screenshot shows the player's leader", async () => {
      const p = await probe(page);
      const [x, y] = p.leaderOnScreen || [];
      if (!(x > 0 && x < 540 && y > 0 && y < 960)) throw new Error(`the leader is off screen: ${JSON.stringify(p)}`);
      // The leader's dark body stands out of the light ground where the probe puts it (out of its nest,
      // whose roof hides it at the start).
      const dark = await countPixels(page, { x: x - 40, y: y - 50, w: 80, h: 80 }, 'r < 110 && g < 80 && b < 70');
      if (dark < 60) throw new Error(`only ${dark} pixels of the leader's body at ${Math.round(x)},${Math.round(y)}`);
      return `${dark} pixels of its body at ${Math.round(x)},${Math.round(y)}`;
    });
    // A page with a mouse and keyboard: the keys its hints name work (Enter starts, Esc opens and closes
    // the settings, which pause the match).
    const desk = (await openPage(browser, errors, { width: 540, height: 960, deviceScaleFactor: 1 }, 'desktop')).page;
    await check('on a desktop page the keys the hints name work', async () => {
      await desk.goto(url + '?level=1&seed=5');
      await waitForScene(desk, 'Game', FIRST_FRAME_LIMIT_MS);
      await waitForProbe(desk, (s) => s.buttons && s.buttons.ConfirmButton, 20000, 'the mission popup');
      await sleep(800);
      await desk.keyboard.press('Enter');
      await waitForProbe(desk, (s) => s.canPlay, 8000, 'Enter to start play');
      await desk.keyboard.press('Escape');
      // The settings pause the game's clock while they are open.
      await waitForProbe(desk, (s) => s.buttons.OtherGameButton && s.time[1] === 0, 8000, 'Esc to open the settings');
      await desk.keyboard.press('Escape');
      await waitForProbe(desk, (s) => !s.buttons.OtherGameButton && s.time[1] > 0, 8000, 'Esc to close them');
      return '';
    }, desk);
  } finally {
    await browser.close();
  }
}

// Waits for the named button and taps it, as a player would once it shows, until the probe shows what
// the tap does (a popup still scaling in may not take the first one).
async function tapButton(page, name, until, what) {
  for (let attempt = 0; ; ++attempt) {
    const p = await waitForProbe(page, (s) => s.buttons && s.buttons[name], 20000, `the button ${name}`);
    await sleep(600);
    await tap(page, p.buttons[name]);
    try {
      return await waitForProbe(page, until, 6000, what);
    } catch (e) {
      if (attempt === 2) throw e;
    }
  }
}

// The zombie game: its menu with ?zombie, a city started with a tap and steered by touch, a won level kept
// over a reload, and the buttons between the two games.
async function zombieChecks(url, errors) {
  const browser = await launch();
  try {
    const { page } = await openPage(browser, errors, null, 'zombie');
    await check("the zombie game's menu opens with ?zombie", async () => {
      await page.goto(url + '?zombie&seed=5');
      const ms = await waitForScene(page, 'main', FIRST_FRAME_LIMIT_MS);
      return `${Math.round(ms)} ms after navigation`;
    }, page);
    await check('a tap on Play opens the city; a touch drag moves the zombie leader', async () => {
      await tapButton(page, 'btnPlay', (s) => s.scene === 'game', 'the city');
      await waitForScene(page, 'game', FIRST_FRAME_LIMIT_MS);
      const before = (await waitForProbe(page, (s) => s.leader, 10000, 'the leader')).leader;
      await touch(page, 'touchStart', 270, 600);
      for (let i = 1; i <= 10; ++i) { await touch(page, 'touchMove', 270, 600 - 8 * i); await sleep(30); }
      for (let i = 0; i < 30; ++i) { await touch(page, 'touchMove', 270 + (i % 2), 520); await sleep(50); }
      const during = (await probe(page)).leader;
      await touch(page, 'touchEnd', 0, 0);
      const moved = dist(before, during);
      if (!(moved > 1)) throw new Error(`the leader moved ${moved.toFixed(2)} units (from ${before} to ${during})`);
      return `${moved.toFixed(1)} world units`;
    }, page);
    await check('?zombie&autoplay wins level 1; a reload keeps the level and the coins', async () => {
      await page.goto(url + '?zombie&autoplay&seed=3');
      await waitForScene(page, 'game', FIRST_FRAME_LIMIT_MS);
      const won = await waitForProbe(page, (s) => s.zombie.level >= 2, 180000, 'level 1 to be won');
      await page.waitForFunction(() => window.scState.savesPending === 0, { timeout: 10000, polling: 10 });
      await page.goto(url + '?zombie');
      await waitForScene(page, 'main', FIRST_FRAME_LIMIT_MS);
      const p = await probe(page);
      if (p.zombie.level !== won.zombie.level || p.zombie.coin !== won.zombie.coin)
        throw new Error(`after the reload level ${p.zombie.level} and ${p.zombie.coin} coins, ` +
          `before it level ${won.zombie.level} and ${won.zombie.coin} coins`);
      return `level ${p.zombie.level} and ${p.zombie.coin} coins after the reload`;
    }, page);
    await check("the ant game's settings open the zombie menu, whose Ants button comes back", async () => {
      await page.goto(url + '?level=2&seed=5');
      await waitForScene(page, 'Game', FIRST_FRAME_LIMIT_MS);
      await startPlay(page);
      await tapButton(page, 'PauseButton', (s) => s.buttons.OtherGameButton, 'the settings');
      await tapButton(page, 'OtherGameButton', (s) => s.scene === 'main', 'the zombie menu');
      await waitForScene(page, 'main', FIRST_FRAME_LIMIT_MS);
      await tapButton(page, 'btnLeave', (s) => s.scene !== 'main', 'the ant game');
      await waitForScene(page, 'Game', FIRST_FRAME_LIMIT_MS);
      return '';
    }, page);
  } finally {
    await browser.close();
  }
}

// ?autoplay plays the tutorial and level 1; a reload right after the win starts at level 2 (the save is
// on IndexedDB), and with the server gone a reload still plays (the service worker's copy).
async function saveChecks(url, server, errors) {
  const browser = await launch();
  try {
    const { page } = await openPage(browser, errors, null, 'autoplay');
    await check('?autoplay plays the tutorial and level 1; a reload starts at level 2', async () => {
      await page.goto(url + '?autoplay&seed=3');
      await waitForScene(page, 'Tutorial', FIRST_FRAME_LIMIT_MS);
      await waitForProbe(page, (s) => s.savedLevel >= 2, 240000, 'level 1 to be won');
      // As soon as the browser has the save, as a player closing the tab right after the win would.
      await page.waitForFunction(() => window.scState.savesPending === 0, { timeout: 10000, polling: 10 });
      await page.goto(url);
      await waitForScene(page, 'Game', FIRST_FRAME_LIMIT_MS);
      const p = await probe(page);
      if (p.savedLevel !== 2) throw new Error(`after the reload the saved level is ${p.savedLevel}`);
      return 'level 2 after the reload';
    }, page);
    await check('with the network off, a reload still plays', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000 });
      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      await page.setOfflineMode(true);
      await page.reload();
      await waitForScene(page, 'Game', FIRST_FRAME_LIMIT_MS);
      return 'served by the service worker';
    }, page);
  } finally {
    await browser.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(root, 'index.html'))) throw new Error(`no web build in ${root} (scripts/build-web)`);
  if (benchMode) return require('./bench.js').run(root, { launch, openPage, probe, waitForScene, startPlay, sleep, startupTimeline });
  if (shotIndex >= 0) {
    if (!(shotLevel >= 1)) throw new Error(`--level wants a level number, not ${argv[levelIndex + 1]}`);
    return require('./bench.js').screenshot(root, argv[shotIndex + 1], { launch, openPage, probe, waitForScene, startPlay, sleep }, shotLevel);
  }
  const errors = [];
  const started = Date.now();
  const servers = [];
  const served = async () => { const s = await serve(root); servers.push(s); return s; };
  const group = async (fn) => {
    try {
      await fn();
    } catch (e) {
      results.push({ name: 'browser', state: 'failed' });
      console.log(`FAIL  browser: ${e && e.message}`);
    }
  };
  // The first frame and the touch checks first, alone; then the two long plays side by side, each with
  // its own server (the offline check stops its own). Both games run on the real clock, so a slower
  // frame under two software-rendered pages plays the same game time.
  const only = process.env.SC_WEB_CHECKS;
  const play = await served();
  if (!only || only === 'play') await group(() => playChecks(address(play), errors));
  const long = [];
  if (!only || only === 'save') long.push(served().then((s) => group(() => saveChecks(address(s), s, errors))));
  if (!only || only === 'zombie') long.push(group(() => zombieChecks(address(play), errors)));
  await Promise.all(long);
  for (const s of servers) if (s.listening) s.close();
  await check('the console shows no error', async () => {
    if (errors.length) throw new Error(`${errors.length} errors, the first: ${errors[0]}`);
    return '';
  });
  const n = (s) => results.filter((r) => r.state === s).length;
  console.log(`browser checks took ${((Date.now() - started) / 1000).toFixed(0)} s`);
  console.log(`${n('passed')} passed, ${n('failed')} failed, ${n('skipped')} skipped`);
  process.exitCode = n('failed') ? 1 : 0;
}

main().catch((e) => {
  console.log(`FAIL  ${e.message}`);
  console.log('0 passed, 1 failed');
  process.exitCode = 1;
});
