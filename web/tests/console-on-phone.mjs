// The debug console on a phone, in a real browser: Debian's chromium (headless, WebGL2 through
// SwiftShader, touch events on) loads the page from `truss-trainer serve` on loopback as a phone
// held in landscape. Real touches, sent through the DevTools call Input.dispatchTouchEvent, open
// the console with a three-finger tap (the view turns mono while it is open), type a command on
// the on-screen keyboard (its keys and a suggestion), run it with the keyboard's Return and see
// its effect (the lesson's `submit` posts the board to the server); `stereo` typed on it brings
// the two-eye view back with the console fitted into each eye; a three-finger tap closes it, and a
// two-finger tap still takes a picture.
//
//   node web/tests/console-on-phone.mjs [BUILD_DIR]     (default: build; needs BUILD_DIR/web)
//
// With TRUSS_DOC_PICTURES set to a folder, the page with the console (the command run) and the
// keyboard is written there as console-phone.png, and the console in the stereo view as
// console-phone-stereo.png. Prints one line per check and exits 1 at the first failure.

import { copyFileSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

import { browserTest, check, launchOptions, startServer } from './support.mjs';

const { buildDir, trainer, scratch } = browserTest('console-on-phone', 'truss-phone-');

const kWidth = 1280;
const kHeight = 720;

// Where a point of the core scene's console and keyboard canvases is on the page: they are
// 960 units wide (content/scenes/Core.scene.json), their origin at the view's centre, y up.
const kUnit = kWidth / 960;
function pageAt(x, y) {
  return { x: kWidth / 2 + x * kUnit, y: kHeight / 2 - y * kUnit };
}
// The keyboard's panel, 210 units high, stands on the bottom edge once it has slid up.
const kKeyboardCentre = 105 - (kHeight / kUnit) / 2;
const keys = {
  abc: [-376.2, -28], // the uppercase layout's key to the lowercase layout
  s: [-250.8, 10],
  t: [-41.8, 48],
  u: [125.4, 48],
  suggestion1: [-285, 84],
  return: [-376.2, -66],
};
function keyAt(name) {
  const [x, y] = keys[name];
  return pageAt(x, kKeyboardCentre + y);
}

let server = null;
let browser = null;
try {
  server = await startServer(trainer, join(buildDir, 'web'), join(scratch, 'server'));
  browser = await chromium.launch(launchOptions());
  const context = await browser.newContext({
    ignoreHTTPSErrors: true, viewport: { width: kWidth, height: kHeight }, hasTouch: true, isMobile: true,
    acceptDownloads: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: kWidth, height: kHeight, deviceScaleFactor: 1, mobile: true,
    screenOrientation: { type: 'landscapePrimary', angle: 90 },
  });
  const step = async (frames) => {
    assert.equal(await page.evaluate((n) => window.truss.step(n), frames), 2,
      'the lesson stopped: ' + await page.evaluate(() => window.truss.detail));
  };
  // Fingers land one after another, as on a screen, and lift together.
  const fingers = async (points) => {
    for (let n = 1; n <= points.length; ++n) {
      await cdp.send('Input.dispatchTouchEvent', {
        type: 'touchStart', touchPoints: points.slice(0, n).map((p, i) => ({ x: p.x, y: p.y, id: i + 1 })),
      });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // A one-finger tap held for a frame.
  const tap = async (point) => {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: point.x, y: point.y, id: 1 }] });
    await step(1);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await step(1);
  };
  // The page's pixels: the sum of the three channels at each point asked for.
  const shoot = async (file) => {
    await page.evaluate(() => { document.getElementById('message').hidden = true; });
    await page.screenshot({ path: file });
    return readFileSync(file).toString('base64');
  };
  const pixels = (png, points) => page.evaluate(async ([data, at]) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    return at.map(([x, y]) => Array.from(g.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)));
  }, [png, points]);
  const sum = (rgb) => rgb[0] + rgb[1] + rgb[2];
  const corners = [[2, 2], [kWidth / 2 - 3, 2], [2, kHeight - 3], [kWidth / 2 - 3, kHeight - 3]];

  await page.goto(server.url + '?manual');
  await page.waitForFunction(() => window.truss && ['ready', 'failed'].includes(window.truss.state),
    null, { timeout: 60000 });
  await check('the page boots and a tap starts the lesson in the stereo view', async () => {
    assert.equal(await page.evaluate(() => window.truss.state), 'ready',
      await page.evaluate(() => window.truss.detail));
    await page.tap('#go');
    await page.waitForFunction(() => window.truss.state === 'running', null, { timeout: 10000 });
    await step(2);
    const at = await pixels(await shoot(join(scratch, 'start.png')), corners);
    assert.deepEqual(at.map(sum), [0, 0, 0, 0], 'the lens frames the left eye: ' + JSON.stringify(at));
  });

  await check('a three-finger tap opens the console, mono, with the on-screen keyboard for its line', async () => {
    await fingers([pageAt(-200, 0), pageAt(0, 0), pageAt(200, 0)]);
    await step(20); // the keyboard slides up in a quarter of a second
    const at = await pixels(await shoot(join(scratch, 'open.png')),
      [...corners, [kWidth / 2, pageAt(0, 51).y], [kWidth / 2, kHeight - 4]]);
    for (const corner of at.slice(0, 4)) {
      assert.ok(sum(corner) > 0, 'one view, no lens frame: ' + JSON.stringify(at));
    }
    assert.ok(sum(at[4]) < 120, 'the console\'s dark panel at the top: ' + JSON.stringify(at[4]));
    // The keyboard's panel (0.16, 0.18, 0.22) along the bottom edge, below its keys.
    at[5].forEach((channel, i) => assert.ok(Math.abs(channel - [41, 46, 56][i]) < 16,
      'the keyboard at the bottom: ' + JSON.stringify(at[5])));
    assert.deepEqual(await page.evaluate(() => window.truss.pictures), [], 'three fingers take no picture');
  });

  await check('its keys and a suggestion type a command that Return runs: submit posts the board', async () => {
    for (const key of ['abc', 's', 'u']) {
      await tap(keyAt(key));
    }
    // "su": the one registered command it starts is offered first.
    await tap(keyAt('suggestion1'));
    assert.deepEqual(await page.evaluate(() => window.truss.posted.length), 0);
    await tap(keyAt('return'));
    await page.waitForFunction(() => window.truss.posted.length > 0 && window.truss.posted.every((p) => p.status),
      null, { timeout: 10000 });
    const posted = await page.evaluate(() => window.truss.posted);
    assert.equal(posted.length, 1);
    assert.equal(posted[0].status, 201);
    const stored = await (await page.request.get(server.url + 'api/results')).json();
    assert.equal(stored.length, 1);
    assert.deepEqual(stored[0].board.placements, [], 'submitted at the start: nothing placed');
    if (process.env.TRUSS_DOC_PICTURES) {
      // The command's rows under the output, the keyboard ready for the next line.
      const picture = join(scratch, 'ran.png');
      await step(1);
      await shoot(picture);
      copyFileSync(picture, join(process.env.TRUSS_DOC_PICTURES, 'console-phone.png'));
    }
  });

  // Each eye's column down its middle, across the console's panel between its command line and
  // its toggles (the panel fitted into the eye: 2400 units across the view).
  const eyeColumn = (x) => Array.from({ length: 23 }, (_, i) => [x, 322 + i]);
  await check('stereo typed on the open console: it fits into each eye, for the viewer; the keyboard goes', async () => {
    for (const key of ['abc', 's', 't', 'suggestion1', 'return']) {
      await tap(keyAt(key));
    }
    await step(20);
    const at = await pixels(await shoot(join(scratch, 'stereo-open.png')),
      [...corners, ...eyeColumn(kWidth / 4), ...eyeColumn(kWidth * 3 / 4)]);
    if (process.env.TRUSS_DOC_PICTURES) {
      copyFileSync(join(scratch, 'stereo-open.png'), join(process.env.TRUSS_DOC_PICTURES, 'console-phone-stereo.png'));
    }
    assert.deepEqual(at.slice(0, 4).map(sum), [0, 0, 0, 0], 'the lens frames the left eye: ' + JSON.stringify(at.slice(0, 4)));
    const darkest = (from) => Math.min(...at.slice(from, from + 23).map(sum));
    assert.ok(darkest(4) < 120 && darkest(27) < 120, 'the panel in both eyes: ' + darkest(4) + ', ' + darkest(27));
  });

  await check('a three-finger tap closes the console; the stereo view stays', async () => {
    await fingers([pageAt(-200, 0), pageAt(0, 0), pageAt(200, 0)]);
    await step(20);
    const at = await pixels(await shoot(join(scratch, 'closed.png')),
      [...corners, ...eyeColumn(kWidth / 4), ...eyeColumn(kWidth * 3 / 4)]);
    assert.deepEqual(at.slice(0, 4).map(sum), [0, 0, 0, 0], 'the lens frames the left eye: ' + JSON.stringify(at));
    const darkest = (from) => Math.min(...at.slice(from, from + 23).map(sum));
    assert.ok(darkest(4) >= 120 && darkest(27) >= 120, 'no panel: ' + darkest(4) + ', ' + darkest(27));
  });

  await check('a two-finger tap still takes a picture', async () => {
    const offered = page.waitForEvent('download', { timeout: 20000 });
    await fingers([pageAt(-100, 0), pageAt(100, 0)]);
    await step(1);
    const download = await offered;
    assert.match(download.suggestedFilename(), /^Screenshot_[0-9]+\.png$/);
    assert.equal((await page.evaluate(() => window.truss.pictures)).length, 1);
  });

  await check('no script errors on the page', () => assert.deepEqual(errors, []));
} finally {
  if (browser) await browser.close();
  if (server) await server.stop();
  rmSync(scratch, { recursive: true, force: true });
}
