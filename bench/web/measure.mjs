// The browser build's figures in headless chromium (software WebGL): the time
// from page load to the start screen's first frame, and a race at 1280x720 low
// quality: frame time and the page's CPU. Prints one line each.
//   node bench/web/measure.mjs SITE_DIR
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const require = createRequire(new URL('../../tests/web/', import.meta.url));
const puppeteer = require('puppeteer-core');
const site = process.argv[2];
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
const server = http.createServer((req, res) => {
  const asked = new URL(req.url, 'http://x').pathname;
  const name = asked === '/' ? '/index.html' : path.normalize(asked);
  fs.readFile(path.join(site, name), (err, body) => {
    res.writeHead(err ? 404 : 200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'});
    res.end(err ? undefined : body);
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = 'http://127.0.0.1:' + server.address().port;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrio-measure-'));
const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
              '--window-size=1280,720', '--user-data-dir=' + profile];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: process.env.KESTRIO_CHROMIUM || '/usr/bin/chromium', args,
                                        defaultViewport: {width: 1280, height: 720}});
const page = await browser.newPage();
const seen = [];
page.on('console', (m) => seen.push({text: m.text(), at: Date.now()}));
const waitFor = async (re, seconds) => {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const hit = seen.find((l) => re.test(l.text));
    if (hit) return hit;
    await new Promise((ok) => setTimeout(ok, 20));
  }
  throw new Error('no ' + re + ' in ' + seconds + ' s');
};
try {
  // A fresh profile: the start screen waits for consent.
  const loaded = Date.now();
  await page.goto(origin + '/?size=1280x720&quality=low&windowed&no-offline');
  const start = await waitFor(/start screen: waiting/, 60);
  console.log('start screen first frame: ' + (start.at - loaded) + ' ms after the page load began');

  seen.length = 0;
  // The consent and 40 s of the first race, from a script in the address itself.
  const script = encodeURIComponent('data:text/plain,' + encodeURIComponent('{"press": "privacyPolicyToggle"}\n{"wait": 40}\n'));
  await page.goto(origin + '/?input=' + script + '&race=1&autopilot&seed=1&size=1280x720&quality=low&windowed&no-offline');
  await waitFor(/first race frame/, 120);
  await new Promise((ok) => setTimeout(ok, 3000));
  const cdp = await page.target().createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metric();
  const frames = await page.evaluate(() => new Promise((done) => {
    const times = [];
    const tick = (t) => {
      times.push(t);
      if (t - times[0] < 10000) requestAnimationFrame(tick);
      else done(times);
    };
    requestAnimationFrame(tick);
  }));
  const after = await metric();
  const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  const mean = (frames[frames.length - 1] - frames[0]) / gaps.length;
  const cpu = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
  console.log('race 1280x720 low: ' + gaps.length + ' frames in 10 s, mean ' + mean.toFixed(1) + ' ms, median ' +
              gaps[gaps.length >> 1].toFixed(1) + ' ms, 95th ' + gaps[Math.floor(gaps.length * 0.95)].toFixed(1) +
              ' ms; main thread busy ' + (100 * cpu).toFixed(0) + '% of the time');
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
