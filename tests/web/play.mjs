// The browser build in headless chromium: a scripted session from the start
// screen through a race and back, a look at the race, then a reload that must
// find the consent and the coins kept; the menu and a race with a gamepad, a
// race steered by tilting, storage that refuses writes mid-session and at the
// start, and a race under touches. Any page error fails it.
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
let expectedErrors = null;  // a stage's own console errors (the storage it breaks)
const lines = [];
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const page = await browser.newPage();
page.on('pageerror', (e) => pageErrors.push(String(e)));
page.on('console', (m) => {
  const text = m.text();
  lines.push(text);
  if (process.env.KESTRIO_WEB_VERBOSE) console.log('  | ' + text);
  if (m.type() === 'error' && !/notifications not allowed/.test(text) && !(expectedErrors && expectedErrors.test(text)))
    pageErrors.push('console error: ' + text);
});

// Loads the page with the query and waits for the game's exit line.
async function run(query, {during, loaded, seconds = 240} = {}) {
  const from = lines.length;
  await page.goto(origin + '/?' + query, {waitUntil: 'load'});
  if (loaded) await loaded();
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

// Waits for a console line matching `re` that came after `from`.
async function line(re, from, seconds = 90) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    const hit = lines.slice(from).find((l) => re.test(l));
    if (hit) return hit;
    if (pageErrors.length) fail('page errors: ' + pageErrors.join('; '));
    await sleep(100);
  }
  fail('no line like ' + re + ' in ' + seconds + ' s; last lines:\n' + lines.slice(-15).join('\n'));
}

// The save problem's "play without saving" button, where the popup's layout
// puts it in a 1280x720 window: a mouse click as a player's.
async function playWithoutSaving(from) {
  await sleep(1000);  // the popup's first frames
  await page.mouse.move(460, 493);
  await page.mouse.down();
  await sleep(200);  // a frame or more between press and release
  await page.mouse.up();
  await line(/playing without saving/, from, 20);
}

// A gamepad as the Gamepad API shows one, unplugged until the test plugs it
// in. Its state changes with a new timestamp, as a real pad's does.
function fakeGamepad() {
  const pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: false, mapping: 'standard', timestamp: 0,
               axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: () => [pad.connected ? pad : null]});
  const changed = () => { pad.timestamp = performance.now(); };
  window.testPad = {
    plug() {
      pad.connected = true;
      changed();
      const e = new Event('gamepadconnected');
      Object.defineProperty(e, 'gamepad', {value: pad});
      window.dispatchEvent(e);
    },
    button(i, down) {
      pad.buttons[i] = {pressed: down, touched: down, value: down ? 1 : 0};
      changed();
    },
    axis(i, value) {
      pad.axes[i] = value;
      changed();
    },
  };
}
const PAD = {LB: 4, RB: 5, RT: 7, Start: 9};
// Held for a good part of a second: the game reads the pad once a frame, and
// a loaded machine's frames come slowly.
async function padPress(button) {
  await page.evaluate((b) => testPad.button(b, true), button);
  await sleep(400);
  await page.evaluate((b) => testPad.button(b, false), button);
}

// "race steering: L frames left, R right": both ways for at least `frames`.
function steeredBothWays(found, frames, what) {
  const steer = found.filter((l) => /race steering: /.test(l)).pop();
  const m = steer && /(\d+) frames left, (\d+) right/.exec(steer);
  if (!m || Number(m[1]) < frames || Number(m[2]) < frames)
    fail(what + ' did not steer the bike both ways (' + (steer || 'no steering line') + ')');
  return steer.replace(/^.*race steering: /, '');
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

  // Storage full mid-session: every write to IndexedDB fails. The player is
  // asked, plays on without saving, and a race's coins stay in memory; the
  // next visit finds the save as the last whole write left it.
  expectedErrors = /the browser stopped keeping the save/;
  const fullHook = await page.evaluateOnNewDocument(() => {
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('the quota is used up', 'QuotaExceededError');
    };
  });
  const full = await run('input=/web-play/storage_full.jsonl&autopilot&seed=1&' + common, {
    during: {when: /asking whether to play on without saving/, then: () => playWithoutSaving(lines.length - 1)},
  });
  await page.removeScriptToEvaluateOnNewDocument(fullHook.identifier);
  expectedErrors = null;
  if (full.status !== 0) fail('the session with the storage full exited ' + full.status + ':\n' + full.lines.slice(-20).join('\n'));
  if (!full.lines.some((l) => /QuotaExceededError/.test(l))) fail('the storage failure did not reach the player:\n' + full.lines.slice(-20).join('\n'));
  const kept = await run('input=/web-play/kept_after_reload.jsonl&seed=1&' + common);
  if (kept.status !== 0) fail('after the storage was full the last save was not there:\n' + kept.lines.slice(-20).join('\n'));
  console.log('storage full: asked, played on without saving, the last whole save kept');

  // A gamepad through the Gamepad API, plugged in at the menu: the shoulders
  // change the bike shown, and in the race the trigger rides, the stick
  // steers both ways and Start pauses.
  const padHook = await page.evaluateOnNewDocument(fakeGamepad);
  const padded = await run('input=/web-play/gamepad.jsonl&seed=1&' + common, {
    during: {when: /first menu frame/, then: async () => {
      const from = lines.length;
      await sleep(1000);
      await page.evaluate(() => testPad.plug());
      await line(/controller/i, from, 10);
      await sleep(500);
      await padPress(PAD.RB);
      await sleep(1000);
      await padPress(PAD.LB);
      await line(/race running/, from);
      await page.evaluate((b) => testPad.button(b, true), PAD.RT);
      for (const way of [-1, 1, -1, 1]) {
        await page.evaluate((v) => testPad.axis(0, v), way);
        await sleep(1500);
        await page.evaluate(() => testPad.axis(0, 0));
        await sleep(300);
      }
      // Start pauses once the first race's guides show the pause button;
      // until the session ends on the pause menu, press it again now and then.
      const until = Date.now() + 60000;
      while (!lines.slice(from).some((l) => /^kestrio: exit/.test(l)) && Date.now() < until) {
        await padPress(PAD.Start);
        await sleep(2000);
      }
    }},
  });
  await page.removeScriptToEvaluateOnNewDocument(padHook.identifier);
  if (padded.status !== 0) fail('the gamepad session exited ' + padded.status + ':\n' + padded.lines.slice(-20).join('\n'));
  console.log('gamepad: menu and race, ' + steeredBothWays(padded.lines, 30, 'the stick'));

  // Tilt: motion events (the phone tipped left, then right, every 1.5 s) make
  // the game steer by tilt, and steer the bike both ways. The page hidden
  // pauses the race as a minimised window does.
  const tilting = setInterval(() => page.evaluate(() => {
    if (!window.Module || !Module.calledRun) return;
    const x = Math.floor(performance.now() / 1500) % 2 ? 3 : -3;
    window.dispatchEvent(new DeviceMotionEvent('devicemotion',
      {accelerationIncludingGravity: {x, y: 0, z: 9.5}, interval: 16}));
  }).catch(() => {}), 50);
  // The browser asks for the sensor on the first tap (here on the loading
  // notice, where it presses nothing), which the test's profile allows.
  await browser.defaultBrowserContext().overridePermissions(origin, ['accelerometer', 'gyroscope']);
  // After 9 s of that the page is hidden for a second and shown again until
  // the session ends on the pause menu (while the first race's guides hide
  // the pause button the race cannot pause).
  const visible = (shown) => page.evaluate((shown) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => !shown});
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (shown ? 'visible' : 'hidden')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, shown);
  const tilted = await run('input=/web-play/tilt.jsonl&seed=1&' + common, {
    loaded: () => page.mouse.click(640, 100),
    during: {when: /race running/, then: async () => {
      const from = lines.length;
      await sleep(9000);
      const until = Date.now() + 60000;
      while (!lines.slice(from).some((l) => /^kestrio: exit/.test(l)) && Date.now() < until) {
        await visible(false);
        await sleep(1000);
        await visible(true);
        await sleep(1000);
      }
    }},
  }).finally(() => clearInterval(tilting));
  if (tilted.status !== 0) fail('the tilt session exited ' + tilted.status + ':\n' + tilted.lines.slice(-20).join('\n'));
  if (!tilted.lines.some((l) => /motion sensor allowed/.test(l))) fail('the first tap did not ask for the motion sensor');
  if (!tilted.lines.some((l) => /race running, steered by tilt/.test(l))) fail('motion events did not make the game steer by tilt');
  console.log('tilt: ' + steeredBothWays(tilted.lines, 30, 'tilting') + '; the page hidden: pause menu');

  // Storage refused from the start (a private window): the same question
  // before the start screen, which then comes up on a new save kept in memory.
  expectedErrors = /refused its storage/;
  const refuseHook = await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException('no storage in a private window', 'InvalidStateError');
    };
  });
  {
    const from = lines.length;
    await page.goto(origin + '/?seed=1&' + common, {waitUntil: 'load'});
    await line(/cannot open the save/, from);
    await playWithoutSaving(from);
    await line(/start screen: waiting for the player's consent/, from);
  }
  await page.removeScriptToEvaluateOnNewDocument(refuseHook.identifier);
  expectedErrors = null;
  console.log('storage refused: asked before the start, played without saving from a new save');

  // The page's own messages, each in a fresh profile (no offline copy to fall
  // back on): a browser without WebGL 2, and a failed download of the game
  // data, whose "Try again" starts the game.
  {
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
    const seen = [];
    fresh.on('pageerror', (e) => pageErrors.push(String(e)));
    fresh.on('console', (m) => seen.push(m.text()));
    await fresh.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' && !window.testWebGL2 ? null : getContext.call(this, kind, ...rest);
      };
    });
    await fresh.goto(origin + '/?seed=1&' + common, {waitUntil: 'load'});
    const noGl = await fresh.$eval('#notice-text', (e) => e.textContent);
    if (!/needs WebGL 2/.test(noGl)) fail('without WebGL 2 the page said: ' + noGl);

    await fresh.evaluateOnNewDocument(() => { window.testWebGL2 = true; });
    await fresh.setRequestInterception(true);
    let refused = 0;
    fresh.on('request', (request) => {
      if (request.url().endsWith('/kestrio.data') && !refused++) request.respond({status: 503, body: ''});
      else request.continue();
    });
    await fresh.goto(origin + '/?seed=1&' + common, {waitUntil: 'load'});
    await fresh.waitForFunction(() => !document.getElementById('notice-button').hidden, {timeout: 30000});
    const failed = await fresh.$eval('#notice-text', (e) => e.textContent);
    if (!/could not be downloaded.*503/.test(failed)) fail('a failed download said: ' + failed);
    await fresh.click('#notice-button');
    const deadline = Date.now() + 90000;
    while (!seen.some((l) => /start screen: waiting for the player's consent/.test(l))) {
      if (Date.now() > deadline) fail('"Try again" did not start the game:\n' + seen.slice(-10).join('\n'));
      if (pageErrors.length) fail('page errors: ' + pageErrors.join('; '));
      await sleep(200);
    }
    await context.close();
  }
  console.log('no WebGL 2: said on the page; a failed download: said, and "Try again" started the game');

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
