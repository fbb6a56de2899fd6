// The browser build in headless chromium: a scripted session from the start
// screen through a race and back, a look at the race, then a reload that must
// find the consent and the coins kept, and a race under touches. Any page
// error fails it.
//   node play.mjs SITE_DIR PLAY_DIR
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [site, plays] = process.argv.slice(2);
const here = path.dirname(new URL(import.meta.url).pathname);
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png'};

function fail(why) {
  console.error('FAIL: ' + why);
  process.exitCode = 1;
  throw new Error(why);
}

// The site, the repository's play sessions under /play/ and this folder's under /web-play/.
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  let file;
  if (url.pathname.startsWith('/play/')) file = path.join(plays, path.basename(url.pathname));
  else if (url.pathname.startsWith('/web-play/')) file = path.join(here, path.basename(url.pathname));
  else file = path.join(site, url.pathname === '/' ? 'index.html' : path.normalize(url.pathname));
  fs.readFile(file, (err, body) => {
    if (err) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    res.end(body);
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = 'http://127.0.0.1:' + server.address().port;

const executablePath = process.env.KESTRIO_CHROMIUM ||
  ['/usr/bin/chromium', '/usr/bin/chromium-browser', '/usr/bin/google-chrome'].find((p) => fs.existsSync(p));
if (!executablePath) fail('no chromium (set KESTRIO_CHROMIUM)');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrio-chromium-'));
const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
              '--autoplay-policy=no-user-gesture-required', '--window-size=1280,720', '--user-data-dir=' + profile];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath, args, headless: true, defaultViewport: {width: 1280, height: 720}});

let pageErrors = [];
const lines = [];
const page = await browser.newPage();
page.on('pageerror', (e) => pageErrors.push(String(e)));
page.on('console', (m) => {
  const text = m.text();
  lines.push(text);
  if (process.env.KESTRIO_WEB_VERBOSE) console.log('  | ' + text);
  if (m.type() === 'error' && !/notifications not allowed/.test(text)) pageErrors.push('console error: ' + text);
});

// Loads the page with the query and waits for the game's exit line.
async function run(query, {during, seconds = 240} = {}) {
  const from = lines.length;
  await page.goto(origin + '/?' + query, {waitUntil: 'load'});
  const deadline = Date.now() + seconds * 1000;
  let checked = false;
  while (Date.now() < deadline) {
    const mine = lines.slice(from);
    const exit = mine.find((l) => /^kestrio: exit \d+$/.test(l));
    if (during && !checked && mine.some((l) => during.when.test(l))) {
      checked = true;
      await during.then();
    }
    if (exit) return {status: Number(exit.split(' ')[2]), lines: mine};
    if (pageErrors.length) fail('page errors: ' + pageErrors.join('; '));
    await new Promise((ok) => setTimeout(ok, 200));
  }
  fail('no exit line in ' + seconds + ' s for ?' + query + '; last lines:\n' + lines.slice(-15).join('\n'));
}

// A picture of the race that is more than one flat colour: the page's own
// screenshot (the canvas keeps no copy of its last frame), decoded in the page.
async function raceNotBlank() {
  await new Promise((ok) => setTimeout(ok, 12000));  // past the menu press and the loading screen
  const png = await page.screenshot({type: 'png'});
  fs.writeFileSync(path.join(os.tmpdir(), 'kestrio-web-race.png'), png);
  const colours = await page.evaluate(async (data) => {
    const picture = new Image();
    picture.src = 'data:image/png;base64,' + data;
    await picture.decode();
    const probe = document.createElement('canvas');
    probe.width = 128;
    probe.height = 72;
    const g = probe.getContext('2d');
    g.drawImage(picture, 0, 0, 128, 72);
    const d = g.getImageData(0, 0, 128, 72).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | d[i + 2] >> 4);
    return seen.size;
  }, png.toString('base64'));
  if (colours < 16) fail('the race screenshot is blank (' + colours + ' colours)');
  console.log('race screenshot: ' + colours + ' colours');
}

try {
  const common = 'size=1280x720&quality=low&windowed';
  const first = await run('input=/play/first_race_home.jsonl&autopilot&seed=1&' + common,
                          {during: {when: /first menu frame/, then: raceNotBlank}});
  if (first.status !== 0) fail('the session exited ' + first.status + ':\n' + first.lines.slice(-20).join('\n'));
  console.log('session: start, consent, menu, race, result, menu: exit 0');

  // A new page load: the consent and the coins come from the browser's storage.
  const again = await run('input=/web-play/kept_after_reload.jsonl&seed=1&' + common);
  if (again.status !== 0) fail('after the reload the save was not kept:\n' + again.lines.slice(-20).join('\n'));
  console.log('reload: consent and coins kept');

  // Fingers on the touch pedals and arrows: multi-touch through SDL's touch events.
  // The first race opens under a dimmed overlay that takes every touch, so the
  // pedal finger lifts and presses again now and then, as a player would, until
  // the session ends; the other finger joins it on the left or the right arrow in turn.
  let touching = true;
  let touchingDone;
  const touched = await run('input=/web-play/touch_pedals.jsonl&seed=1&race=1&' + common, {
    during: {when: /first race frame/, then: async () => {
      const client = await page.target().createCDPSession();
      const pedal = {x: 1190, y: 600, id: 1}, arrows = [{x: 95, y: 625, id: 2}, {x: 345, y: 625, id: 2}];
      touchingDone = (async () => {
        for (let i = 0; touching; ++i) {
          const arrow = arrows[i % 2];
          await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [pedal]}).catch(() => {});
          await new Promise((ok) => setTimeout(ok, 300));
          await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [pedal, arrow]}).catch(() => {});
          await new Promise((ok) => setTimeout(ok, 1700));
          await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []}).catch(() => {});
        }
      })();
    }},
  });
  touching = false;
  await touchingDone;
  if (touched.status !== 0) fail('the race under touches exited ' + touched.status + ':\n' + touched.lines.slice(-20).join('\n'));
  if (!touched.lines.some((l) => /race over \(Completed\)/.test(l)))
    fail('the pedal held by a finger did not carry the bike to the finish:\n' + touched.lines.slice(-20).join('\n'));
  console.log('touches: the accelerator pedal held by a finger carried the bike to the finish');
  if (pageErrors.length) fail('page errors: ' + pageErrors.join('; '));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
