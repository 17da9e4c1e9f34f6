// Sound and HTTP requests of the program in a real browser: Debian's chromium (headless, touch
// events on; its audio contexts start suspended, as on phones) loads the page from
// `truss-trainer serve` on loopback. The program's Web Audio context waits suspended until the
// start button is tapped, then runs; the lesson's ambience plays on it as a looping source. The
// analytics hit of the launch, sent by the program with the browser's fetch(), is stored by the
// server's collector. Then the sound script (app/web/audio.js) alone on a blank page, through the
// calls the program makes: samples handed over, pause and resume at a pitch, the distance gain
// and the voice limit; and the request script (app/web/http.js) alone on a page of a plain HTTP
// server of the test's own: what is sent, statuses and their texts, the time-out, no server.
//
//   node web/tests/sound-and-requests.mjs [BUILD_DIR]     (default: build; needs BUILD_DIR/web)
//
// Prints one line per check and exits 1 at the first failure.

import { readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

import { browserTest, check, launchOptions, startServer } from './support.mjs';

const { root, buildDir, trainer, scratch } = browserTest('sound-and-requests', 'truss-sound-');

// What the page does with Web Audio, seen from the browser's side: every context made and every
// buffer source started. Headless Chromium lets any page start sound at once; a phone's browser
// does not, so each context is held suspended from the start here, as a phone holds it until a
// tap.
function watchAudio() {
  const seen = { contexts: [], sources: [] };
  window.trussAudioSeen = seen;
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      this.suspend();
      seen.contexts.push(this);
    }
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const entry = { node: this, offset: args[1] || 0, ended: false };
    this.addEventListener('ended', () => { entry.ended = true; });
    seen.sources.push(entry);
    return start.apply(this, args);
  };
}

// Loads one of the program's scripts for the browser (app/web/NAME) into `target` on its own, as
// window.library: the functions it gives the program, by name.
async function loadScript(target, name) {
  await target.evaluate((code) => {
    const library = {};
    window.mergeInto = (_, entries) => Object.assign(library, entries);
    window.LibraryManager = { library };
    (0, eval)(code);
    window.library = library;
  }, readFileSync(join(root, 'app', 'web', name), 'utf8'));
}

let server = null;
let browser = null;
try {
  server = await startServer(trainer, join(buildDir, 'web'), join(scratch, 'server'));
  browser = await chromium.launch(launchOptions());
  const context = await browser.newContext({
    ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 }, hasTouch: true, isMobile: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.addInitScript(watchAudio);

  await page.goto(server.url + '?manual');
  await page.waitForFunction(() => window.truss && ['ready', 'failed'].includes(window.truss.state),
    null, { timeout: 60000 });
  await check('the page opens one audio context, still suspended when the lesson is ready', async () => {
    assert.equal(await page.evaluate(() => window.truss.state), 'ready',
      await page.evaluate(() => window.truss.detail));
    await page.waitForTimeout(200);
    assert.deepEqual(await page.evaluate(() => window.trussAudioSeen.contexts.map((c) => c.state)), ['suspended']);
  });

  await check('tapping the start button resumes it and starts the lesson', async () => {
    await page.tap('#go');
    await page.waitForFunction(() => window.truss.state === 'running', null, { timeout: 10000 });
    await page.waitForFunction(() => window.trussAudioSeen.contexts[0].state === 'running', null, { timeout: 10000 });
  });

  await check('the lesson\'s ambience plays: a looping source of the clip\'s 4 s on the running context', async () => {
    assert.equal(await page.evaluate((n) => window.truss.step(n), 30), 2);
    const playing = await page.evaluate(() => window.trussAudioSeen.sources
      .filter((s) => !s.ended && s.node.context === window.trussAudioSeen.contexts[0])
      .map((s) => ({ loop: s.node.loop, duration: s.node.buffer.duration, rate: s.node.playbackRate.value })));
    const ambience = playing.filter((s) => s.loop);
    assert.equal(ambience.length, 1, JSON.stringify(playing));
    assert.ok(Math.abs(ambience[0].duration - 4) < 0.05, 'the looping buffer is ' + ambience[0].duration + ' s');
    assert.equal(ambience[0].rate, 1);
    // The context's clock runs: the sound is being played out.
    const before = await page.evaluate(() => window.trussAudioSeen.contexts[0].currentTime);
    await page.waitForTimeout(300);
    const after = await page.evaluate(() => window.trussAudioSeen.contexts[0].currentTime);
    assert.ok(after - before > 0.1, 'the context\'s time went from ' + before + ' to ' + after);
  });

  await check('the program\'s launch hit, sent with fetch(), is stored by the server\'s collector', async () => {
    const launched = /hit \d+ from 127\.0\.0\.1: App \| App Launched \| App Launched \| 1\b/;
    for (let i = 0; i < 100 && !launched.test(server.log()); ++i) {
      await page.waitForTimeout(100);
    }
    assert.match(server.log(), launched);
    assert.doesNotMatch(server.log(), /refused a hit/);
  });

  await check('no script error on the page', () => {
    assert.deepEqual(errors, []);
  });

  // The sound script on its own, on a blank page of the same browser, driven through the calls
  // the program makes: a second of 8 kHz mono (a ramp) as the program's memory.
  const blank = await context.newPage();
  blank.on('pageerror', (error) => errors.push(error.message));
  await blank.addInitScript(watchAudio);
  await blank.goto('data:text/html,<title>sound</title>');
  await loadScript(blank, 'audio.js');
  await blank.evaluate(() => {
    window.TrussAudio = library.$TrussAudio;
    window.HEAP16 = new Int16Array(8002);
    for (let i = 0; i < 8000; ++i) HEAP16[1 + i] = i * 4 - 16000;
    window.audio = library;
    const device = library.truss_audio_open();
    window.trussAudioSeen.contexts[0].resume();
    window.voice = library.truss_audio_voice(device);
    window.buffer = library.truss_audio_buffer(device, 2, 8000, 1, 8000);
  });
  await blank.waitForFunction(() => window.trussAudioSeen.contexts[0].state === 'running');

  await check('the sound script: the clip\'s samples as handed over, and a pause resumes where it was, at its pitch', async () => {
    const samples = await blank.evaluate(() => {
      const data = TrussAudio.buffers[buffer].data;
      return [data.sampleRate, data.length, data.getChannelData(0)[0], data.getChannelData(0)[7999]];
    });
    assert.deepEqual(samples, [8000, 8000, -16000 / 32768, (7999 * 4 - 16000) / 32768]);
    const held = await blank.evaluate(async () => {
      audio.truss_audio_clip(voice, buffer);
      audio.truss_audio_pitch(voice, 0.5);
      audio.truss_audio_play(voice);
      const context = window.trussAudioSeen.contexts[0];
      const from = context.currentTime;
      await new Promise((r) => setTimeout(r, 400));
      audio.truss_audio_pause(voice);
      const ran = context.currentTime - from;
      const paused = window.trussAudioSeen.sources.at(-1);
      audio.truss_audio_resume(voice);
      const resumed = window.trussAudioSeen.sources.at(-1);
      return { ran, pausedEnded: paused.node !== resumed.node, from: resumed.offset,
        rate: resumed.node.playbackRate.value, playing: !!TrussAudio.voices[voice].node };
    });
    assert.ok(held.ran > 0.2, 'the context ran ' + held.ran + ' s');
    assert.ok(held.pausedEnded, 'the resume starts a new source');
    // Half speed: half of the context's time into the clip (to the context's 128-frame steps).
    assert.ok(Math.abs(held.from - held.ran / 2) < 0.02, 'resumed at ' + held.from + ' s after ' + held.ran + ' s');
    assert.equal(held.rate, 0.5);
    assert.ok(held.playing);
  });

  await check('the sound script: inverse distance from the minimum, none beyond the maximum; unplaced mono at the centre\'s level', async () => {
    const gains = await blank.evaluate(() => {
      const g = () => TrussAudio.voices[voice].gain.gain.value;
      const at = (x, y, z, min, max) => {
        audio.truss_audio_place(voice, 1, x, y, z, min, max);
        return g();
      };
      audio.truss_audio_gain(voice, 0.5);
      audio.truss_audio_listener(1, 1, 0, 0, 0, 0, -1, 0, 1, 0);
      const out = [at(1, 0, -0.5, 1, 500), at(1, 0, -10, 1, 500), at(1, 0, -1000, 1, 500), at(1, 0, -10, 2, 4)];
      audio.truss_audio_listener(1, 1, 0, -7, 0, 0, -1, 0, 1, 0); // 3 from the last place
      out.push(g());
      audio.truss_audio_place(voice, 0, 0, 0, 0, 1, 500);
      out.push(g());
      return out;
    });
    const expected = [0.5, 0.05, 0.001, 0.25, 0.5 * 2 / 3, 0.5 * Math.SQRT1_2];
    gains.forEach((gain, i) => assert.ok(Math.abs(gain - expected[i]) < 1e-6, 'gain ' + i + ': ' + gains.join(', ')));
  });

  await check('the sound script: a device hands out 256 voices at most, and a freed one comes back', async () => {
    const [handed, after, again] = await blank.evaluate(() => {
      const numbers = [];
      for (let n = audio.truss_audio_voice(1); n !== 0 && numbers.length < 1000; n = audio.truss_audio_voice(1)) {
        numbers.push(n);
      }
      audio.truss_audio_voice_free(numbers[10]);
      return [numbers.length + 1, audio.truss_audio_voice(1), numbers[10]];
    });
    assert.equal(handed, 256); // with the voice made first
    assert.equal(after, again);
  });

  await check('no script error on the blank page', () => {
    assert.deepEqual(errors, []);
  });

  // The request script alone, on a page of a plain HTTP server on loopback: "/" is a blank page,
  // "/echo" answers a POST with what arrived, "/none" is 404 and "/silent" never answers.
  const held = [];
  const web = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      if (request.url === '/') {
        response.writeHead(200, { 'Content-Type': 'text/html' }).end('<title>requests</title>');
      } else if (request.url === '/echo') {
        response.writeHead(200, 'Fine').end([request.method, request.headers['content-type'], body].join('|'));
      } else if (request.url === '/silent') {
        held.push(response);
      } else {
        response.writeHead(404, 'Not Found').end('no such page');
      }
    });
  });
  await new Promise((done) => web.listen(0, '127.0.0.1', done));
  try {
    const requests = await context.newPage();
    requests.on('pageerror', (error) => errors.push(error.message));
    await requests.goto('http://127.0.0.1:' + web.address().port + '/');
    // The program's memory and its two calls back, as the script sees them.
    await loadScript(requests, 'http.js');
    const outcomes = await requests.evaluate(async () => {
      window.HEAPU8 = new Uint8Array(1 << 16);
      let free = 16;
      const put = (text) => {
        const bytes = new TextEncoder().encode(text);
        HEAPU8.set(bytes, free);
        HEAPU8[free + bytes.length] = 0;
        free += bytes.length + 1;
        return free - bytes.length - 1;
      };
      window.UTF8ToString = (at) => new TextDecoder().decode(HEAPU8.subarray(at, HEAPU8.indexOf(0, at)));
      const replies = {};
      window._truss_http_reply = (id, messageLength, replyLength) => {
        replies[id] = { at: 32768 + id * 1024, messageLength, replyLength };
        return replies[id].at;
      };
      const done = {};
      window._truss_http_done = (id, status) => {
        const r = replies[id];
        const text = (from, length) => new TextDecoder().decode(HEAPU8.subarray(from, from + length));
        done[id]({ status, message: text(r.at, r.messageLength), reply: text(r.at + r.messageLength, r.replyLength) });
      };
      const send = (id, post, url, body, timeoutMs) => new Promise((resolve) => {
        done[id] = resolve;
        library.truss_http_send(id, post, put(url), put('text/plain'), put(body), body.length, timeoutMs);
      });
      return Promise.all([send(1, 1, '/echo', 'v=1', 5000), send(2, 0, '/none', '', 5000),
        send(3, 0, '/silent', '', 300), send(4, 0, 'http://127.0.0.1:1/', '', 5000)]);
    });
    await check('the request script: method, content type and body sent; status, its text and the reply back', () => {
      assert.deepEqual(outcomes[0], { status: 200, message: 'Fine', reply: 'POST|text/plain|v=1' });
      assert.deepEqual(outcomes[1], { status: 404, message: 'Not Found', reply: 'no such page' });
    });
    await check('the request script: the time-out ends a request without reply, and a refused connection is no reply', () => {
      assert.deepEqual(outcomes[2], { status: 0, message: 'the request timed out (no reply within 0.3 s)', reply: '' });
      assert.deepEqual(outcomes[3], { status: 0, message: '', reply: '' });
      assert.deepEqual(errors, []);
    });
  } finally {
    held.forEach((response) => response.destroy());
    web.close();
  }
} finally {
  if (browser) await browser.close();
  if (server) await server.stop();
  rmSync(scratch, { recursive: true, force: true });
}
