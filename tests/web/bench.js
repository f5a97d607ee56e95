// Figures of the web build, reported and never judged: first frame, frame times at level 20 at a phone's
// viewports, the transfer sizes; and the README's phone-sized picture.
'use strict';
const { serve, address } = require('../../web/tools/serve.js');

const quantile = (xs, q) => {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

// Frame intervals as the page sees them (requestAnimationFrame) over `ms` of play.
async function recordFrames(page, ms) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const out = [];
    let last = 0;
    const end = performance.now() + ms;
    window.scState.frameTimes = [];
    const step = (t) => {
      if (last) out.push(t - last);
      last = t;
      if (t < end) requestAnimationFrame(step);
      else resolve({ intervals: out, work: window.scState.frameTimes });
    };
    requestAnimationFrame(step);
  }), ms);
}

async function run(root, h) {
  const server = await serve(root);
  const url = address(server);
  const browser = await h.launch();
  const errors = [];
  // scale=1 holds the render scale at every pixel (the raw cost); without it the page's adaptive scale
  // settles first (web/shell.js), and the figures are the frames a player gets.
  const cases = [
    { name: '540x960, ratio 1, every pixel', viewport: { width: 540, height: 960, deviceScaleFactor: 1 }, query: '&scale=1' },
    { name: '540x960, ratio 1, adaptive scale (the default)', viewport: { width: 540, height: 960, deviceScaleFactor: 1 }, query: '' },
    { name: '390x844, ratio 3, capped at 1.5, every pixel', viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, query: '&scale=1' },
    { name: '390x844, ratio 3, capped at 1.5, adaptive scale (the default)', viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, query: '' },
    { name: '390x844, ratio 3, uncapped, every pixel', viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, query: '&pr=3&scale=1' },
  ];
  try {
    for (const [i, c] of cases.entries()) {
      const { page } = await h.openPage(browser, errors, { ...c.viewport, hasTouch: true, isMobile: true }, c.name);
      const bytes = { total: 0 };
      if (i === 0) {
        const cdp = await page.target().createCDPSession();
        await cdp.send('Network.enable');
        const urls = new Map();
        cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
        cdp.on('Network.loadingFinished', (e) => {
          const name = (urls.get(e.requestId) || '').replace(url, '') || 'index.html';
          bytes[name] = (bytes[name] || 0) + e.encodedDataLength;
          bytes.total += e.encodedDataLength;
        });
      }
      await page.goto(url + '?level=20&seed=5&autoplay&stats' + c.query);
      const first = await h.waitForScene(page, 'Game', 30000);
      const start = Date.now();
      while (!(await h.probe(page)).canPlay && Date.now() - start < 30000) await h.sleep(200);
      const timeline = i === 0 ? await h.startupTimeline(page) : '';
      await h.sleep(c.query.includes('scale=') ? 1000 : 12000);  // the adaptive scale settles
      const f = await recordFrames(page, 10000);
      const p = await h.probe(page);
      const fmt = (xs) => `median ${quantile(xs, 0.5).toFixed(1)} ms, p99 ${quantile(xs, 0.99).toFixed(1)} ms`;
      const scale = await page.evaluate(() => window.scState.renderScale);
      console.log(`${c.name}: drawable ${p.screen[0]}x${p.screen[1]} (render scale ${scale.toFixed(2)}), first frame ${Math.round(first)} ms; ` +
        `frame interval ${fmt(f.intervals)} (${(1000 / quantile(f.intervals, 0.5)).toFixed(0)} fps); ` +
        `frame work ${fmt(f.work)}` + (p.drawn ? `; ${p.drawn.drawCalls} draw calls, ${p.drawn.triangles} triangles` : ''));
      if (timeline) console.log(`  start-up: ${timeline}`);
      if (i === 0) {
        const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
        console.log('  transferred: ' + Object.entries(bytes).map(([k, v]) => `${k} ${kb(v)}`).join(', '));
      }
      await page.browserContext().close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (errors.length) console.log(`console errors: ${errors.length}, the first: ${errors[0]}`);
}

async function screenshot(root, file, h, level = 1) {
  const server = await serve(root);
  const browser = await h.launch();
  try {
    // A phone's viewport at its own pixel ratio, a level (the first unless asked) with the scripted player
    // on the joystick, every pixel drawn (software WebGL would otherwise settle at a lower render scale
    // than a phone's GPU).
    const { page } = await h.openPage(browser, [], { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true }, 'shot');
    await page.goto(address(server) + `?level=${level}&seed=5&autoplay&scale=1`);
    await h.waitForScene(page, 'Game', 30000);
    const start = Date.now();
    while (!(await h.probe(page)).canPlay && Date.now() - start < 30000) await h.sleep(200);
    await h.sleep(9000);
    await page.screenshot({ path: file });
    console.log(`wrote ${file}`);
  } finally {
    await browser.close();
    server.close();
  }
}

module.exports = { run, screenshot };
