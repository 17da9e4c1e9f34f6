// The start page and the page's side of the browser front end (app/web/WebMain.cpp): one tap
// asks for the motion sensor (iOS wants that from a tap), enters full screen, locks landscape,
// keeps the screen awake and starts the lesson; WebXR's immersive-vr is used when the browser
// offers it. The page owns the clock: every animation frame calls the program with its time.
//
// Page options (query string): ?manual - the lesson's frames are stepped by window.truss.step
// with the fixed delta of a headless run (the browser tests drive the head frame by frame);
// ?mono - one view instead of the viewer's two eyes (a desktop browser).
//
// A picture of the view: a two-finger tap on the screen (the program counts the fingers of
// each touch: a three-finger tap opens the debug console), or the P key. The program saves it
// and the page offers it: the share sheet where the browser shares files (and the request came
// from a tap), a download otherwise.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const manual = params.has('manual');
  const statusLine = document.getElementById('status');
  const startPage = document.getElementById('start');
  const goButton = document.getElementById('go');
  const banner = document.getElementById('message');
  const canvas = document.getElementById('canvas');
  const tapSelect = document.getElementById('tap-select');

  const page = {
    state: 'loading',
    detail: '',
    posted: [], // every board posted: {text, status}
    firstFrameAt: null, // performance.now() of the first rendered frame
    xrSession: null,
    pictures: [], // every picture offered: {name, size, how} ('share' or 'download')
    // performance.now() at each step of the start-up (the benchmark prints them): 'runtime' (the
    // program compiled and the content unpacked), 'storage' (the saved data read), 'started' (the
    // renderer made and the start-up begun: types, content check, the world), 'frame' (the first
    // animation frame called).
    marks: {},
  };
  window.truss = page;

  function mark(name) {
    if (!(name in page.marks)) {
      page.marks[name] = performance.now();
    }
  }

  function say(text, isError) {
    banner.textContent = text;
    banner.hidden = !text;
    banner.classList.toggle('error', !!isError);
  }

  // --- Called by the program ----------------------------------------------------------------
  page.showState = function (state, detail) {
    page.state = state;
    page.detail = detail;
    if (state === 'booting') {
      statusLine.textContent = 'Loading the lesson\u2026';
    } else if (state === 'ready') {
      statusLine.textContent = 'Ready.';
      goButton.disabled = false;
      tapSelect.checked = Module._truss_web_tap_select() === 1;
      tapSelect.disabled = false;
    } else if (state === 'running') {
      startPage.hidden = true;
    } else if (state === 'finished') {
      say('The lesson has ended. Reload the page to start again.');
    } else if (state === 'failed') {
      startPage.hidden = false;
      goButton.disabled = true;
      statusLine.textContent = 'The lesson could not go on.';
      say('truss-trainer: ' + detail, true);
    }
  };

  page.postResults = function (text) {
    const entry = { text: text, status: null };
    page.posted.push(entry);
    fetch('api/results', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: text })
      .then(function (response) {
        entry.status = response.status;
        say(response.ok ? 'Results sent to the trainer.' : 'The trainer\'s page refused the results (HTTP ' +
          response.status + ').', !response.ok);
      })
      .catch(function (error) {
        entry.status = 0;
        say('The results could not be sent: ' + error.message, true);
      });
  };

  // A picture the program saved: the share sheet while a tap's activation lasts, else a download.
  page.offerFile = function (name, bytes) {
    const file = new File([bytes], name, { type: 'image/png' });
    const entry = { name: name, size: bytes.length, how: 'download' };
    page.pictures.push(entry);
    const active = navigator.userActivation ? navigator.userActivation.isActive : false;
    if (active && navigator.canShare && navigator.canShare({ files: [file] })) {
      entry.how = 'share';
      navigator.share({ files: [file], title: 'Truss trainer' }).catch(function (error) {
        if (error.name !== 'AbortError') {
          download(file);
        }
      });
    } else {
      download(file);
    }
    say('Picture saved: ' + name);
  };

  function download(file) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  page.takePicture = function () {
    return Module._truss_web_picture() === 1;
  };
  document.addEventListener('keydown', function (event) {
    if ((event.key === 'p' || event.key === 'P') && !event.repeat && page.state === 'running') {
      page.takePicture();
    }
  });

  page.onFrameRendered = function () {
    if (page.firstFrameAt === null) {
      page.firstFrameAt = performance.now();
    }
  };

  // --- Frames ---------------------------------------------------------------------------------
  function frame(now) {
    if (page.xrSession) {
      return; // the session's own frames take over
    }
    mark('frame');
    Module._truss_web_frame(now);
    if (page.state !== 'failed') {
      requestAnimationFrame(frame);
    }
  }

  function xrFrame(now, xrFrameState) {
    const session = page.xrSession;
    if (!session) {
      return;
    }
    const pose = xrFrameState.getViewerPose(page.xrSpace);
    if (pose) {
      // WebXR's space is right-handed with the view along -Z; the system's is left-handed with
      // the view along +Z: mirroring Z turns (x, y, z, w) into (-x, -y, z, w).
      const o = pose.transform.orientation;
      Module._truss_web_viewer_pose(-o.x, -o.y, o.z, o.w);
    }
    // The layer's framebuffer, under a name the program's GL calls know.
    const layer = session.renderState.baseLayer;
    if (layer.framebuffer && !layer.framebuffer.name) {
      const id = GL.getNewId(GL.framebuffers);
      layer.framebuffer.name = id;
      GL.framebuffers[id] = layer.framebuffer;
    }
    Module._truss_web_xr_target(layer.framebuffer ? layer.framebuffer.name : 0,
      layer.framebufferWidth, layer.framebufferHeight);
    Module._truss_web_frame(now);
    session.requestAnimationFrame(xrFrame);
  }

  // --- The tap --------------------------------------------------------------------------------
  async function keepAwake() {
    if (!('wakeLock' in navigator)) {
      return;
    }
    try {
      page.wakeLock = await navigator.wakeLock.request('screen');
    } catch (error) {
      console.warn('screen wake lock refused: ' + error.message);
    }
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible' && page.wakeLock && page.state === 'running') {
      keepAwake();
    }
  });

  async function enterViewer() {
    // Everything here is best effort: a browser that refuses one of them still runs the lesson.
    const root = document.documentElement;
    const enterFullscreen = root.requestFullscreen || root.webkitRequestFullscreen;
    if (enterFullscreen && !document.fullscreenElement) {
      try {
        await enterFullscreen.call(root, { navigationUI: 'hide' });
      } catch (error) {
        console.warn('full screen refused: ' + error.message);
      }
    }
    if (screen.orientation && screen.orientation.lock) {
      try {
        await screen.orientation.lock('landscape');
      } catch (error) {
        console.warn('landscape lock refused: ' + error.message);
      }
    }
    await keepAwake();
  }

  async function startXR() {
    const session = await navigator.xr.requestSession('immersive-vr');
    const gl = Module.trussGl;
    if (gl && gl.makeXRCompatible) {
      await gl.makeXRCompatible();
    }
    session.updateRenderState({ baseLayer: new XRWebGLLayer(session, gl) });
    page.xrSpace = await session.requestReferenceSpace('local');
    page.xrSession = session;
    session.addEventListener('end', function () {
      page.xrSession = null;
      Module._truss_web_xr_target(0, 0, 0);
      requestAnimationFrame(frame);
    });
    session.requestAnimationFrame(xrFrame);
  }

  // Kept in the save file, so it holds for the next visit too.
  tapSelect.addEventListener('change', function () {
    Module._truss_web_set_tap_select(tapSelect.checked ? 1 : 0);
  });

  goButton.addEventListener('click', async function () {
    goButton.disabled = true;
    // iOS grants the motion sensor only from a tap, and only when asked before anything awaits.
    const DOE = window.DeviceOrientationEvent;
    const permission = DOE && typeof DOE.requestPermission === 'function' ? DOE.requestPermission() : null;
    if (page.xrOffered) {
      try {
        await startXR();
      } catch (error) {
        console.warn('immersive-vr refused: ' + error.message);
      }
    }
    if (!page.xrSession) {
      await enterViewer();
    }
    if (permission) {
      try {
        if ((await permission) !== 'granted') {
          say('Without the motion sensor the view cannot follow your head.', true);
        }
      } catch (error) {
        say('The motion sensor could not be used: ' + error.message, true);
      }
    }
    Module._truss_web_start();
  });

  if (navigator.xr && navigator.xr.isSessionSupported) {
    navigator.xr.isSessionSupported('immersive-vr').then(function (offered) {
      page.xrOffered = offered;
      if (offered) {
        goButton.textContent = 'Tap to enter VR';
      }
    }, function () {});
  }

  // --- Test aids (?manual) ----------------------------------------------------------------------
  page.step = function (frames) {
    return Module._truss_web_step(frames);
  };
  page.headTrack = function () {
    return Module.UTF8ToString(Module._truss_web_head_track());
  };
  page.results = function () {
    return Module.UTF8ToString(Module._truss_web_results());
  };

  // --- The program ------------------------------------------------------------------------------
  window.Module = {
    canvas: canvas,
    arguments: (manual ? ['--manual'] : []).concat(params.has('mono') ? ['--mono'] : []),
    trussPage: page,
    trussOfferFile: function (name, bytes) { page.offerFile(name, bytes); },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { page.showState('failed', 'the program stopped: ' + what); },
    onRuntimeInitialized: function () {
      mark('runtime');
      // Called by the program once the saved data has been read; it begins the start-up.
      const storageReady = Module._truss_web_storage_ready;
      Module._truss_web_storage_ready = function () {
        mark('storage');
        storageReady();
      };
    },
    // Called at the end of the start-up's beginning (WebMain.cpp).
    trussRun: function () {
      mark('started');
      requestAnimationFrame(frame);
    },
  };
})();
