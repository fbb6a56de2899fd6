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

  // Motion events reach the game as its accelerometer: the latest one is
  // kept here and the game reads it each frame.
  function onMotion(e) {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x === null || !window.Module) return;
    const angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
    Module.kestrioMotion = [a.x, a.y, a.z, (angle + 360) % 360];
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
        if (answer === 'granted') {
          console.log('kestrio: motion sensor allowed');
          window.addEventListener('devicemotion', onMotion);
        } else console.log('kestrio: motion sensor refused; steering by touch');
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

  // The storage gave up mid-session (full, or taken away): no more copies, and
  // the game puts the choice to play on without saving to the player. The
  // copy in IndexedDB stays as the last whole write left it.
  function storageFailed(why) {
    if (storageProblem) return;
    storageProblem = 'the browser stopped keeping the save (' + why + ')';
    console.error('kestrio: ' + storageProblem);
    Module.kestrioStorageFailed = true;  // the game looks each frame
  }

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
      else if (err) storageFailed([err.name, err.message].filter(Boolean).join(': ') || String(err));
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }

  // The copy into IndexedDB in one transaction that is kept whole or not at
  // all: any failed write aborts it, so a full disk never leaves the save's
  // file from one moment beside its log from another. An abort (how a quota
  // shows) ends the copy with an error rather than never.
  function writeWhole(IDBFS, src, dst, callback) {
    const put = Object.keys(src.entries).filter((k) => !dst.entries[k] ||
      src.entries[k].timestamp.getTime() !== dst.entries[k].timestamp.getTime()).sort();
    const drop = Object.keys(dst.entries).filter((k) => !src.entries[k]).sort().reverse();
    if (!put.length && !drop.length) return callback(null);
    let tx, failed = null, ended = false;
    const end = (err) => {
      if (ended) return;
      ended = true;
      callback(err);
    };
    try {
      tx = dst.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      return end(e);
    }
    const fail = (e) => {
      if (failed) return;
      failed = e || new Error('a write failed');
      try { tx.abort(); } catch (_) { /* already over */ }
    };
    tx.oncomplete = () => end(failed);
    tx.onabort = () => end(failed || tx.error || new Error('the write was aborted'));
    const store = tx.objectStore(IDBFS.DB_STORE_NAME);
    const request = (make) => {
      try {
        const r = make();
        r.onerror = (e) => {
          e.preventDefault();  // the abort below says it once
          fail(r.error);
        };
      } catch (e) {
        fail(e);
      }
    };
    for (const path of put) {
      IDBFS.loadLocalEntry(path, (err, entry) => {
        if (err) return fail(err);
        request(() => store.put(entry, path));
      });
    }
    for (const path of drop) request(() => store.delete(path));
  }

  function mountProfile() {
    const FS = Module.FS;
    FS.mkdir(PROFILE);
    if (!window.indexedDB) {
      storageProblem = 'this browser keeps no saves here (no IndexedDB)';
      return;
    }
    const IDBFS = FS.filesystems.IDBFS;
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = (src, dst, callback) =>
      dst.type === 'remote' ? writeWhole(IDBFS, src, dst, callback) : reconcile(src, dst, callback);
    FS.mount(IDBFS, {}, PROFILE);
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
        // main left its locals on the stack for the frames to use; move the
        // stack below them before any event can call into the game.
        if (Module.kestrioStackFloor) Module.stackRestore(Module.kestrioStackFloor);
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
