'use strict';
// The page around the game: checks, downloads, storage, the first tap, and
// the URL's query parameters as the command line.
(() => {
  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');
  const noticeText = document.getElementById('notice-text');
  const noticeButton = document.getElementById('notice-button');
  const params = new URLSearchParams(location.search);
  const PROFILE = '/profile';
  const INPUT = '/input/script.jsonl';

  function show(text, retry) {
    noticeText.textContent = text;
    noticeButton.hidden = !retry;
    noticeButton.onclick = retry || null;
    notice.hidden = false;
  }

  // The game draws with WebGL 2; without it there is nothing to show.
  if (!document.createElement('canvas').getContext('webgl2')) {
    console.error('kestrio: this browser has no WebGL 2');
    show('Kestrio needs WebGL 2, which this browser does not offer (or has switched off). ' +
         'Try a current Chrome, Firefox, Safari or Edge.');
    return;
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:' && !params.has('no-offline'))
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('kestrio: no offline copy: ' + e));

  // Every audio context the game makes, so the first tap can start them.
  const audioContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = function (...args) {
      const ctx = new Original(...args);
      audioContexts.push(ctx);
      return ctx;
    };
    window[name].prototype = Original.prototype;
  }

  // Motion events reach the game as its accelerometer.
  function onMotion(e) {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x === null || !Module.calledRun) return;
    const angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    Module._kestrio_web_motion(a.x, a.y, a.z, (angle + 360) % 360);
  }

  let wakeLock = null;
  async function keepAwake() {
    if (!navigator.wakeLock || document.visibilityState !== 'visible') return;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
    } catch (e) {
      console.warn('kestrio: no screen wake lock: ' + e.message);
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && wakeLock) keepAwake();
    if (document.visibilityState === 'hidden') persist();
  });
  window.addEventListener('pagehide', () => persist());

  let tapped = false;
  async function firstTap() {
    for (const ctx of audioContexts) if (ctx.state === 'suspended') ctx.resume();
    if (tapped) return;
    tapped = true;
    const root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement && !params.has('windowed')) {
      try {
        await root.requestFullscreen({navigationUI: 'hide'});
        if (screen.orientation && screen.orientation.lock) await screen.orientation.lock('landscape').catch(() => {});
      } catch (e) {
        console.warn('kestrio: no full screen: ' + e.message);
      }
    }
    keepAwake();
    // Safari asks before it hands out motion events.
    if (window.DeviceMotionEvent && typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission().then((answer) => {
        if (answer === 'granted') window.addEventListener('devicemotion', onMotion);
        else console.log('kestrio: motion sensor refused; steering by touch');
      }).catch((e) => console.warn('kestrio: motion sensor: ' + e.message));
    }
  }
  for (const type of ['pointerdown', 'touchend', 'keydown'])
    window.addEventListener(type, firstTap, {capture: true, passive: true});
  if (window.DeviceMotionEvent && typeof DeviceMotionEvent.requestPermission !== 'function')
    window.addEventListener('devicemotion', onMotion);

  // The profile folder lives in IndexedDB; every commit writes it back.
  let storageProblem = '';
  let syncing = false, syncAgain = false;
  function persist() {
    if (storageProblem || !window.Module || !Module.FS || !Module.profileMounted) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      // A file the game replaced while the copy ran (the backup's rename) is
      // copied again at once; anything else is the storage refusing.
      if (err && err.errno === 44) syncAgain = true;
      else if (err) console.error('kestrio: the browser did not keep the save: ' + (err.message || err));
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }

  function mountProfile() {
    const FS = Module.FS;
    FS.mkdir(PROFILE);
    if (!window.indexedDB) {
      storageProblem = 'this browser keeps no saves here (no IndexedDB)';
      return;
    }
    FS.mount(FS.filesystems.IDBFS, {}, PROFILE);
    Module.addRunDependency('profile');
    const checked = navigator.storage && navigator.storage.estimate ? navigator.storage.estimate() : Promise.resolve(null);
    FS.syncfs(true, async (err) => {
      if (err) {
        storageProblem = 'the browser refused its storage (' + (err.message || err) + ')';
      } else {
        Module.profileMounted = true;
        const room = await checked.catch(() => null);
        if (room && room.quota && room.quota - room.usage < 1 << 20) storageProblem = 'the browser storage is full';
        if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      }
      if (storageProblem) console.error('kestrio: ' + storageProblem);
      Module.removeRunDependency('profile');
    });
  }

  // The query parameters as command-line options: ?autopilot&seed=3 is --autopilot --seed=3.
  function commandLine() {
    const args = ['--data-dir=' + PROFILE];
    let sized = false;
    for (const [key, value] of params) {
      if (key === 'no-offline' || key === 'windowed') continue;
      if (key === 'input') args.push('--input=' + INPUT);
      else args.push(value === '' ? '--' + key : '--' + key + '=' + value);
      sized = sized || key === 'size';
    }
    if (!sized) {
      const w = Math.max(innerWidth, innerHeight), h = Math.min(innerWidth, innerHeight);
      args.push('--size=' + w + 'x' + h);
    }
    return args;
  }

  async function download(url, what) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(what + ': ' + response.status + ' ' + response.statusText);
    return response;
  }

  async function start() {
    show('Loading…');
    let data, script = null;
    try {
      data = await (await download('kestrio.data', 'the game data')).arrayBuffer();
      if (params.has('input')) script = await (await download(params.get('input'), 'the input script')).text();
    } catch (e) {
      console.error('kestrio: download failed: ' + e.message);
      show('The game could not be downloaded: ' + e.message + '.', start);
      return;
    }
    window.Module = {
      canvas,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      getPreloadedPackage: () => data,
      preRun: [() => {
        Module.ENV.KESTRIO_ASSETS = '/share/kestrio';  // where kestrio.data unpacks
        if (script !== null) {
          Module.FS.mkdir('/input');
          Module.FS.writeFile(INPUT, script);
        }
        mountProfile();
      }],
      kestrioPersist: persist,
      kestrioStorageProblem: (path) => (path.startsWith(PROFILE + '/') ? storageProblem : ''),
      kestrioExit: (status) => {
        window.kestrioExitStatus = status;
        persist();
      },
      onRuntimeInitialized: () => {
        notice.hidden = true;
        document.body.classList.add('running');
        canvas.focus();
        const args = commandLine();
        console.log('kestrio: starting with ' + args.join(' '));
        try {
          Module.callMain(args);
        } catch (e) {
          if (e !== 'unwind' && !(e && e.name === 'ExitStatus')) throw e;
        }
      },
      onAbort: (what) => show('The game stopped: ' + what + '. Reload the page to start again.'),
    };
    for (const src of ['kestrio-data.js', 'kestrio.js']) {
      const tag = document.createElement('script');
      tag.src = src;
      tag.async = false;
      tag.onerror = () => show('The game could not be downloaded: ' + src + '.', () => location.reload());
      document.body.appendChild(tag);
    }
  }
  start();
})();
