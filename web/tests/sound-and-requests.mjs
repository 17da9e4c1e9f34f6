// Sound and HTTP requests of the program in a real browser: Debian's chromium (headless, touch
// events on; its audio contexts start suspended, as on phones) loads the page from
// `truss-trainer serve` on loopback. The program's Web Audio context waits suspended until the
// start button is tapped, then runs; the lesson's ambience plays on it as a looping source. The
// analytics hit of the launch, sent by the program with the browser's fetch(), is stored by the
// server's collector.
//
//   node web/tests/sound-and-requests.mjs [BUILD_DIR]     (default: build; needs BUILD_DIR/web)
//
// Prints one line per check and exits 1 at the first failure.

import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

import { check, launchOptions, startServer } from './support.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = resolve(process.argv[2] || join(root, 'build'));
const trainer = join(buildDir, 'truss-trainer');
if (!existsSync(join(buildDir, 'web', 'app.wasm'))) {
  console.error('sound-and-requests: no browser build in ' + join(buildDir, 'web') + ': build it with ./scripts/web.sh');
  process.exit(1);
}
const scratch = mkdtempSync(join(tmpdir(), 'truss-sound-'));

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
    const entry = { node: this, ended: false };
    this.addEventListener('ended', () => { entry.ended = true; });
    seen.sources.push(entry);
    return start.apply(this, args);
  };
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
} finally {
  if (browser) await browser.close();
  if (server) await server.stop();
  rmSync(scratch, { recursive: true, force: true });
}
