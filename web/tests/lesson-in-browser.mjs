// The lesson in a real browser: Debian's chromium (headless, WebGL2 through SwiftShader) loads
// the page from `truss-trainer serve` on loopback, as a phone held in landscape in a viewer. The
// head follows a recorded head track, fed frame by frame through the DevTools orientation
// override; the board the page posts must be the board `truss-trainer --gaze` prints for the
// same track. Also: the stereo view shows two eyes, a picture of the view is offered as a
// download, and the save file survives a reload.
//
//   node web/tests/lesson-in-browser.mjs [BUILD_DIR]     (default: build; needs BUILD_DIR/web)
//
// Prints one line per check and exits 1 at the first failure.

import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

import { browserTest, check, launchOptions, loadHeadTrack, orientationFor, startServer } from './support.mjs';

const { root, buildDir, trainer, scratch } = browserTest('lesson-in-browser', 'truss-browser-');
const trackFile = join(root, 'tests', 'data', 'trainee.headtrack');

// The phone in its viewer: landscape, the device's top to the left.
const kScreenAngle = 90;

let server = null;
let browser = null;
try {
  const nativeText = execFileSync(trainer, ['--data-dir', join(scratch, 'native'), '--json', '--gaze', trackFile],
    { encoding: 'utf8' });
  const native = JSON.parse(nativeText);
  const track = loadHeadTrack(readFileSync(trackFile, 'utf8'));

  server = await startServer(trainer, join(buildDir, 'web'), join(scratch, 'server'));
  browser = await chromium.launch(launchOptions());
  const context = await browser.newContext({ ignoreHTTPSErrors: true, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: 1280, height: 720, deviceScaleFactor: 1, mobile: true,
    screenOrientation: { type: 'landscapePrimary', angle: kScreenAngle },
  });

  await page.goto(server.url + '?manual');
  await page.waitForFunction(() => window.truss && ['ready', 'failed'].includes(window.truss.state),
    null, { timeout: 60000 });
  await check('the page boots the lesson', async () => {
    assert.equal(await page.evaluate(() => window.truss.state), 'ready',
      await page.evaluate(() => window.truss.detail));
    assert.equal(await page.evaluate(() => screen.orientation.angle), kScreenAngle);
  });

  await check('one tap starts the lesson (tap selection switched on first: off by default)', async () => {
    assert.equal(await page.isChecked('#tap-select'), false);
    await page.check('#tap-select');
    await page.click('#go');
    await page.waitForFunction(() => window.truss.state === 'running', null, { timeout: 10000 });
    assert.equal(await page.isVisible('#start'), false);
  });

  // Chromium reports the sensor's angles to 0.1 degree, and only changes of at least that much.
  let pageBoardText = '';
  let nativeOfPageTrack = null;
  await check('the head track drives the lesson frame by frame; the head follows it to the sensor\'s 0.1 degree', async () => {
    // Each frame: the sensor reports the track's rotation, the page has seen it, one frame runs.
    // A pose far off is reported first, so that every frame's reading is a change the browser
    // passes on even where the head hardly moves.
    await page.evaluate(() => {
      window.trussSeen = null;
      window.addEventListener('deviceorientation', (e) => { window.trussSeen = [e.alpha, e.beta, e.gamma]; });
    });
    // Waits in the page for the reading of a pose (to the sensor's resolution).
    const seen = async ([a, b, g]) => {
      const near = (x, y) => Math.abs(((x - y + 540) % 360) - 180) <= 0.1 + 1e-9;
      for (let i = 0; i < 2000; ++i) {
        const s = window.trussSeen;
        if (s && near(s[0], a) && near(s[1], b) && near(s[2], g)) {
          return;
        }
        await new Promise((r) => setTimeout(r, 1));
      }
      throw new Error('the page did not see the orientation ' + [a, b, g].join(', ') + '; last ' + window.trussSeen);
    };
    const frames = Math.round(track.endTime * 60) + 1;
    for (let k = 0; k < frames; ++k) {
      const o = orientationFor(track.sample(k / 60), kScreenAngle);
      const far = { alpha: (o.alpha + 180) % 360, beta: 0, gamma: 0 };
      await cdp.send('DeviceOrientation.setDeviceOrientationOverride', far);
      await page.evaluate(seen, [far.alpha, far.beta, far.gamma]);
      await cdp.send('DeviceOrientation.setDeviceOrientationOverride', o);
      await page.evaluate(seen, [o.alpha, o.beta, o.gamma]);
      const phase = await page.evaluate(() => window.truss.step(1));
      assert.equal(phase, 2, 'the lesson stopped at frame ' + k + ': ' +
        await page.evaluate(() => window.truss.detail));
    }
    const recorded = loadHeadTrack(await page.evaluate(() => window.truss.headTrack()));
    assert.equal(recorded.samples.length, frames);
    let worst = 0;
    for (let k = 0; k < frames; ++k) {
      const [a, b] = [track.sample(k / 60), recorded.sample(k / 60)];
      const dot = Math.abs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
      worst = Math.max(worst, 2 * Math.acos(Math.min(1, dot)) * 180 / Math.PI);
    }
    // Three angles each off by up to 0.05 degree, and the start heading aligned by one reading.
    assert.ok(worst < 0.25, 'the page\'s head is ' + worst.toFixed(3) + ' degrees off the track at worst');
    writeFileSync(join(scratch, 'page.headtrack'), await page.evaluate(() => window.truss.headTrack()));
  });

  await check('the page\'s board is, byte for byte, the native board of the head as the page turned it', async () => {
    pageBoardText = await page.evaluate(() => window.truss.results());
    const nativeText = execFileSync(trainer, ['--data-dir', join(scratch, 'native2'), '--json', '--gaze',
      join(scratch, 'page.headtrack')], { encoding: 'utf8' });
    nativeOfPageTrack = JSON.parse(nativeText);
    assert.equal(pageBoardText, nativeText);
    // And the trainee's result is the one of the original track: the 0.1 degree steps of the sensor
    // move no piece (only, at most, the frame a ring fills in).
    const board = JSON.parse(pageBoardText);
    assert.deepEqual(board.rows, native.rows);
    assert.deepEqual(board.scores, native.scores);
    assert.deepEqual(board.placements.map((p) => [p.piece, p.slot]), native.placements.map((p) => [p.piece, p.slot]));
  });

  await check('the board posted at the submission reached the server and is that board', async () => {
    await page.waitForFunction(() => window.truss.posted.length > 0 && window.truss.posted.every((p) => p.status),
      null, { timeout: 10000 });
    const posted = await page.evaluate(() => window.truss.posted);
    assert.equal(posted.length, 1, 'one submission, one board');
    assert.equal(posted[0].status, 201);
    const stored = await (await page.request.get(server.url + 'api/results')).json();
    assert.equal(stored.length, 1);
    // "duration" is the lesson time when the board was taken: the submission's frame for the
    // posted board, the end of the track for the native run. Everything else is the same.
    const { duration: postedAt, ...board } = stored[0].board;
    const { duration: nativeEnd, ...expected } = nativeOfPageTrack;
    assert.deepEqual(board, expected);
    assert.ok(postedAt > expected.placements.at(-1).time && postedAt <= nativeEnd, 'posted at ' + postedAt);
  });

  await check('the stereo view shows two eyes', async () => {
    const file = join(scratch, 'stereo.png');
    // The view alone, without the line at the bottom that says the results were sent.
    await page.evaluate(() => { document.getElementById('message').hidden = true; });
    await page.screenshot({ path: file });
    const eyes = await page.evaluate(async (png) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      const { data, width, height } = g.getImageData(0, 0, c.width, c.height);
      const at = (x, y) => {
        const i = (Math.round(y) * width + Math.round(x)) * 4;
        return data[i] + data[i + 1] + data[i + 2];
      };
      // Each half is one eye: lit in the middle, black in the corners outside the lens.
      const half = width / 2;
      const eyes = [0, half].map((x0) => ({
        centre: at(x0 + half / 2, height / 2),
        corners: [at(x0 + 2, 2), at(x0 + half - 3, 2), at(x0 + 2, height - 3), at(x0 + half - 3, height - 3)],
      }));
      // The eyes see the scene from points a little apart: the halves are alike, not the same.
      let differ = 0;
      for (let y = 0; y < height; y += 4) {
        for (let x = 0; x < half; x += 4) {
          const a = (y * width + x) * 4, b = (y * width + x + half) * 4;
          if (Math.abs(data[a] - data[b]) + Math.abs(data[a + 1] - data[b + 1]) + Math.abs(data[a + 2] - data[b + 2]) > 8) {
            differ++;
          }
        }
      }
      return { eyes, differ, samples: (height / 4) * (half / 4) };
    }, readFileSync(file).toString('base64'));
    for (const eye of eyes.eyes) {
      assert.ok(eye.centre > 0, 'each eye shows the scene: ' + JSON.stringify(eyes.eyes));
      assert.deepEqual(eye.corners, [0, 0, 0, 0], 'each eye is framed by the lens: ' + JSON.stringify(eyes.eyes));
    }
    assert.ok(eyes.differ > 0 && eyes.differ < eyes.samples / 2, 'the eyes are alike but set apart: ' +
      eyes.differ + ' of ' + eyes.samples + ' samples differ');
  });

  await check('the P key takes a picture of the view, offered as a download of a PNG of the canvas', async () => {
    const offered = page.waitForEvent('download', { timeout: 20000 });
    await page.keyboard.press('p');
    // The picture is read back from the next view drawn.
    assert.equal(await page.evaluate(() => window.truss.step(1)), 2);
    const download = await offered;
    assert.match(download.suggestedFilename(), /^Screenshot_[0-9]+\.png$/);
    const file = join(scratch, 'picture.png');
    await download.saveAs(file);
    const png = readFileSync(file);
    assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], 'a PNG file');
    const canvasSize = await page.evaluate(() => [document.getElementById('canvas').width,
      document.getElementById('canvas').height]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], canvasSize);
    const lit = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      const pixels = g.getImageData(0, 0, c.width, c.height).data;
      let count = 0;
      for (let i = 0; i < pixels.length; i += 4 * 97) {
        count += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0 ? 1 : 0;
      }
      return count;
    }, png.toString('base64'));
    assert.ok(lit > 0, 'the picture shows the view, not a black frame');
    const pictures = await page.evaluate(() => window.truss.pictures);
    assert.deepEqual(pictures.map((p) => [p.name, p.size]), [[download.suggestedFilename(), png.length]]);
  });

  await check('the launch count and the settings survive a reload (the save file is in IndexedDB; a bad record is left out)', async () => {
    // The save file as the browser has stored it, once the program's writes are stored.
    const readCount = async () => {
      await page.waitForFunction(() => Module.trussStorage && !Module.trussStorage.running &&
        Module.trussStorage.done > 0);
      return page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('/persistent');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/persistent/save.dat');
          get.onerror = () => reject(get.error);
          get.onsuccess = () => {
            const save = JSON.parse(new TextDecoder().decode(get.result.contents));
            resolve(save.m_IntSettings.find((s) => s.m_SettingName === 'LaunchCount').m_Value);
          };
        };
      }));
    };
    const first = await readCount();
    // A stored record the program cannot take (not an absolute path) is left out, with a word on
    // the console; the save file is read all the same.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/persistent');
      open.onsuccess = () => {
        const transaction = open.result.transaction('FILE_DATA', 'readwrite');
        transaction.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(1) },
          'relative/file');
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      };
    }));
    const warnings = [];
    page.on('console', (message) => warnings.push(message.text()));
    await page.reload();
    await page.waitForFunction(() => window.truss && window.truss.state === 'ready', null, { timeout: 60000 });
    assert.equal(await readCount(), first + 1);
    assert.ok(warnings.includes('a saved file is left out: cannot create "relative/file": bad path (not absolute)'),
      warnings.join('\n'));
    assert.equal(await page.isChecked('#tap-select'), true, 'the tap selection setting is kept too');
  });

  await check('no script errors on the page', () => assert.deepEqual(errors, []));
} finally {
  if (browser) await browser.close();
  if (server) await server.stop();
  rmSync(scratch, { recursive: true, force: true });
}
