// The browser build's figures, measured in one run against their baselines:
//  1. The lesson benchmark's frames (bench/support/LessonBenchScenes.h) in WebAssembly in
//     headless Chromium against the same frames of the native lesson_bench, measured now: the
//     ratio per scene (goal: at most 2).
//  2. The gaze logic of 200 targets (the 200-item gaze scene's frame, less a bare frame) and the
//     page's whole main-thread frame (the program's frame call: logic, stereo drawing, present)
//     in the running lesson, 1280 x 720 on SwiftShader, against the figures quoted for the most
//     used web framework for phone VR in the same browser: 0.055 ms for its ray test, 0.88 ms
//     median and 1.5 ms p95 for its main-thread frame.
//  3. The served files' sizes, gzipped (engine: wasm + js + page; content: app.data), against
//     that framework's 350 KB.
//  4. Page load to the first rendered frame (median of five fresh loads), against its 0.6 s,
//     and when each step of the start-up ended (the page's marks, web/start.js).
//
//   node web/bench/browser-bench.mjs [BUILD_DIR]      (default: build; needs web/ and web-bench/)

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

import { launchOptions, startServer } from '../tests/support.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = resolve(process.argv[2] || join(root, 'build'));
const trainer = join(buildDir, 'truss-trainer');
for (const needed of [join(buildDir, 'web', 'app.wasm'), join(buildDir, 'web-bench', 'frame_bench.wasm'),
  join(buildDir, 'lesson_bench')]) {
  if (!existsSync(needed)) {
    console.error('browser-bench: missing ' + needed + ': build with ./scripts/web.sh and cmake --build ' + buildDir);
    process.exit(1);
  }
}
const scratch = mkdtempSync(join(tmpdir(), 'truss-browser-bench-'));
const kFrames = { 0: 20000, 1: 3000, 2: 3000 };
const kScenes = { 0: 'BM_EmptySceneFrame', 1: 'BM_GazeItems200Frame', 2: 'BM_LessonFrame' };
const kRounds = 5; // measurements per figure, of which the median is taken

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const quantile = (xs, q) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * q))]; };
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KB';
const line = (text) => console.log(text);

const servers = [];
let browser = null;
try {
  // --- 1. Native frames, now ------------------------------------------------------------------
  const nativeOut = join(scratch, 'native.json');
  // The median of five repetitions: on a shared machine a single run can land on a busy moment.
  execFileSync(join(buildDir, 'lesson_bench'), ['--benchmark_out=' + nativeOut, '--benchmark_out_format=json',
    '--benchmark_min_time=0.2', '--benchmark_repetitions=' + kRounds], { stdio: 'ignore' });
  // (The repetitions' spread of a constant counter is written as NaN, which JSON has not.)
  const nativeJson = JSON.parse(readFileSync(nativeOut, 'utf8').replace(/\bNaN\b/g, 'null'));
  const nativeRuns = {};
  for (const b of nativeJson.benchmarks) {
    if (b.run_type !== 'iteration') continue;
    const unit = { ns: 1e-6, us: 1e-3, ms: 1 }[b.time_unit];
    (nativeRuns[b.run_name || b.name] ||= []).push(b.real_time * unit);
  }
  const nativeMs = {};
  for (const [name, runs] of Object.entries(nativeRuns)) nativeMs[name] = median(runs);

  browser = await chromium.launch(launchOptions());

  // --- 1. The same frames in WebAssembly -----------------------------------------------------
  const benchServer = await startServer(trainer, join(buildDir, 'web-bench'), join(scratch, 'bench-server'));
  servers.push(benchServer);
  const benchContext = await browser.newContext({ ignoreHTTPSErrors: true });
  const benchPage = await benchContext.newPage();
  await benchPage.goto(benchServer.url);
  await benchPage.waitForFunction(() => window.Module && Module.trussBenchReady, null, { timeout: 60000 });
  // A first round of each scene is not counted: the browser compiles the hot functions a second
  // time, optimised, while they run (in the background, later on a busy machine); then the
  // median of the rounds.
  const wasmMs = {};
  for (const scene of [0, 1, 2]) {
    const rounds = await benchPage.evaluate(([s, n, r]) => {
      const times = [];
      for (let i = 0; i <= r; ++i) times.push(Module._truss_bench_frame_ms(s, n));
      return times.slice(1);
    }, [scene, kFrames[scene], kRounds]);
    wasmMs[kScenes[scene]] = median(rounds);
  }
  await benchContext.close();
  line(`Lesson benchmark frames, WebAssembly in headless Chromium against native (lesson_bench), this run, medians of ${kRounds} rounds:`);
  for (const name of Object.values(kScenes)) {
    const ratio = wasmMs[name] / nativeMs[name];
    line(`  ${name.padEnd(22)} wasm ${(wasmMs[name] * 1000).toFixed(2).padStart(8)} us   native ${(nativeMs[name] * 1000).toFixed(2).padStart(8)} us   ratio ${ratio.toFixed(2)}  (goal <= 2)`);
  }
  const gazeLogic = wasmMs.BM_GazeItems200Frame - wasmMs.BM_EmptySceneFrame;
  line(`  gaze logic of 200 targets (gaze frame less a bare frame), wasm: ${(gazeLogic).toFixed(4)} ms   (quoted framework's ray test: 0.055-0.06 ms; ratio ${(gazeLogic / 0.055).toFixed(2)})`);

  // --- 2, 4. The page: first frame, then the main-thread frame of the running lesson ----------
  const server = await startServer(trainer, join(buildDir, 'web'), join(scratch, 'server'));
  servers.push(server);
  const firstFrames = [];
  const startSteps = []; // per load: [step, performance.now() at its end]
  for (let i = 0; i < 5; ++i) {
    const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.truss && window.truss.firstFrameAt !== null, null, { timeout: 60000 });
    firstFrames.push(await page.evaluate(() => window.truss.firstFrameAt));
    startSteps.push(await page.evaluate(() => {
      const loaded = {};
      for (const entry of performance.getEntriesByType('resource')) {
        const name = entry.name.replace(/^.*\//, '');
        if (['app.js', 'app.wasm', 'app.data'].includes(name)) loaded[name] = entry.responseEnd;
      }
      const m = window.truss.marks;
      return [['app.js downloaded', loaded['app.js']], ['app.wasm downloaded', loaded['app.wasm']],
        ['app.data downloaded', loaded['app.data']], ['compiled, content unpacked', m.runtime],
        ['saved data read', m.storage], ['renderer made, start-up begun', m.started],
        ['first animation frame called', m.frame], ['first frame rendered', window.truss.firstFrameAt]];
    }));
    await context.close();
  }
  {
    // One more page runs the lesson: tap, then time the program's frame call per animation
    // frame. It is served cross-origin isolated, the condition under which the browser's clock
    // reads to microseconds instead of a tenth of a millisecond.
    const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.route('**/*', async (route) => {
      const response = await route.fetch();
      await route.fulfill({ response, headers: { ...response.headers(),
        'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' } });
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.truss && window.truss.state === 'ready', null, { timeout: 60000 });
    await page.click('#go');
    await page.waitForFunction(() => window.truss.state === 'running');
    const frameMs = await page.evaluate(() => new Promise((done) => {
      const times = [];
      const call = Module._truss_web_frame;
      Module._truss_web_frame = (now) => {
        const start = performance.now();
        call(now);
        times.push(performance.now() - start);
        if (times.length === 900) {
          Module._truss_web_frame = call;
          done(times.slice(300)); // after five seconds of warming up
        }
      };
    }));
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    line('');
    line(`The page's main-thread frame (program frame call: lesson logic, stereo drawing, present), 1280 x 720, SwiftShader, ${frameMs.length} frames${isolated ? '' : ' (clock to 0.1 ms: the page is not isolated)'}:`);
    line(`  median ${median(frameMs).toFixed(3)} ms (quoted framework: 0.88 ms; ratio ${(median(frameMs) / 0.88).toFixed(2)})   p95 ${quantile(frameMs, 0.95).toFixed(3)} ms (quoted: 1.5 ms; ratio ${(quantile(frameMs, 0.95) / 1.5).toFixed(2)})`);
    await context.close();
  }
  line('');
  line('The start-up step by step (median of the 5 loads, ms after navigation):');
  for (let k = 0; k < startSteps[0].length; ++k) {
    line(`  ${startSteps[0][k][0].padEnd(32)} ${median(startSteps.map((steps) => steps[k][1])).toFixed(0).padStart(6)}`);
  }
  line(`Navigation to the first rendered frame, headless Chromium, 5 loads: median ${median(firstFrames).toFixed(0)} ms (all: ${firstFrames.map((t) => t.toFixed(0)).join(', ')}); quoted framework: about 600 ms; ratio ${(median(firstFrames) / 600).toFixed(2)}`);

  // --- 3. Sizes -------------------------------------------------------------------------------
  const size = (file) => {
    const bytes = readFileSync(join(buildDir, 'web', file));
    return { raw: bytes.length, gz: gzipSync(bytes, { level: 9 }).length };
  };
  const files = ['app.wasm', 'app.js', 'index.html', 'start.js', 'style.css'].map((f) => [f, size(f)]);
  const engine = files.reduce((sum, [, s]) => sum + s.gz, 0);
  const data = size('app.data');
  line('');
  line('Served files (gzip -9):');
  for (const [f, s] of files) line(`  ${f.padEnd(11)} ${kb(s.raw).padStart(10)}  gzip ${kb(s.gz).padStart(9)}`);
  line(`  engine (wasm + js + page) gzip ${kb(engine)} (quoted framework's library: 350 KB; ratio ${(engine / (350 * 1024)).toFixed(2)})`);
  line(`  content (app.data: scenes, assets, textures, bundles, font) ${kb(data.raw)}, gzip ${kb(data.gz)}`);
} finally {
  if (browser) await browser.close();
  for (const s of servers) await s.stop();
  rmSync(scratch, { recursive: true, force: true });
}
