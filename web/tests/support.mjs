// Shared pieces of the browser tests and the browser benchmark: Debian's chromium, the server,
// head tracks and the sensor angles of a head rotation.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// What every browser test starts from: the repository, the build folder of its command line
// (default: build), the native program in it and a scratch folder of its own. Exits with a
// message when the folder has no browser build.
export function browserTest(name, scratchPrefix) {
  const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
  const buildDir = resolve(process.argv[2] || join(root, 'build'));
  if (!existsSync(join(buildDir, 'web', 'app.wasm'))) {
    console.error(name + ': no browser build in ' + join(buildDir, 'web') + ': build it with ./scripts/web.sh');
    process.exit(1);
  }
  const scratch = mkdtempSync(join(tmpdir(), scratchPrefix));
  return { root, buildDir, trainer: join(buildDir, 'truss-trainer'), scratch };
}

// Debian's chromium, headless, with WebGL2 on SwiftShader; no browser is downloaded.
export function launchOptions() {
  const executablePath = process.env.TRUSS_CHROMIUM || '/usr/bin/chromium';
  if (!existsSync(executablePath)) {
    throw new Error('no chromium at ' + executablePath + ': run ./scripts/setup.sh (or set TRUSS_CHROMIUM)');
  }
  return {
    executablePath,
    headless: true,
    args: ['--enable-unsafe-swiftshader', '--use-gl=angle', '--use-angle=swiftshader', '--no-sandbox'],
  };
}

// `truss-trainer serve` on loopback on a free port; resolves once it prints its address.
export function startServer(trainer, webDir, dataDir) {
  return new Promise((resolveStart, rejectStart) => {
    const child = spawn(trainer, ['serve', '--bind', '127.0.0.1', '--port', '0', '--data-dir', dataDir, '--web', webDir],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const timer = setTimeout(() => rejectStart(new Error('truss-trainer serve did not start: ' + out + err)), 30000);
    child.stderr.on('data', (d) => { err += d; });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /https:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) {
        clearTimeout(timer);
        resolveStart({
          url: m[0],
          log: () => out,
          stop: () => new Promise((done) => {
            child.once('exit', done);
            child.kill('SIGTERM');
          }),
        });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      rejectStart(new Error('truss-trainer serve exited with ' + code + ': ' + err));
    });
  });
}

// A head track (docs/head-track.md): samples of [time, x, y, z, w], one per frame in recordings.
export function loadHeadTrack(text) {
  const samples = [];
  for (const line of text.split('\n')) {
    const t = line.trim();
    if (t === '' || t.startsWith('#')) continue;
    const n = t.split(/\s+/).map(Number);
    samples.push({ time: n[0], q: n.slice(1, 5) });
  }
  let cursor = 0;
  return {
    samples,
    endTime: samples[samples.length - 1].time,
    // The sample at `time`; recordings have one per frame, so no blending is needed here.
    sample(time) {
      if (samples[cursor].time > time + 1e-9) cursor = 0;
      while (cursor + 1 < samples.length && samples[cursor + 1].time <= time + 1e-9) ++cursor;
      if (Math.abs(samples[cursor].time - time) > 1e-6) {
        throw new Error('the track has no sample at ' + time + ' s: the browser tests replay recordings');
      }
      return samples[cursor].q;
    },
  };
}

// The `deviceorientation` angles (degrees) under which the page's head takes the rotation
// q = [x, y, z, w] (the system's left-handed space: +X east, +Y up, +Z north; the camera looks
// along +Z) when the screen's content is turned by `screenAngle` on the device. Worked out
// from the W3C definition: the device's rotation is Rz(alpha) Rx(beta) Ry(gamma) in the earth
// frame (x east, y north, z up), the screen is the device turned by -screenAngle about z, and
// the camera looks into the screen (its -z).
export function orientationFor(q, screenAngle) {
  const [x, y, z, w] = q;
  const len = Math.hypot(x, y, z, w);
  const [qx, qy, qz, qw] = [x / len, y / len, z / len, w / len];
  // Camera -> world, rows of a 3x3 matrix.
  const m = [
    [1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw)],
    [2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw)],
    [2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy)],
  ];
  // Screen -> earth: swap world y and z (earth up is world y, earth north is world z), and the
  // camera's forward is the screen's -z.
  const s = [
    [m[0][0], m[0][1], -m[0][2]],
    [m[2][0], m[2][1], -m[2][2]],
    [m[1][0], m[1][1], -m[1][2]],
  ];
  // Device -> earth = screen -> earth times Rz(screenAngle).
  const a = screenAngle * Math.PI / 180;
  const c = Math.cos(a);
  const sn = Math.sin(a);
  const r = s.map((row) => [row[0] * c + row[1] * sn, -row[0] * sn + row[1] * c, row[2]]);
  // R = Rz(alpha) Rx(beta) Ry(gamma): r[2][1] = sin(beta), r[0][1] = -sin(alpha) cos(beta),
  // r[1][1] = cos(alpha) cos(beta), r[2][0] = -cos(beta) sin(gamma), r[2][2] = cos(beta) cos(gamma).
  const deg = 180 / Math.PI;
  let beta = Math.asin(Math.max(-1, Math.min(1, r[2][1]))) * deg;
  let alpha = Math.atan2(-r[0][1], r[1][1]) * deg;
  let gamma = Math.atan2(-r[2][0], r[2][2]) * deg;
  // The event's ranges: gamma in [-90, 90), beta in [-180, 180), alpha in [0, 360). The other
  // solution of the same rotation is (alpha + 180, 180 - beta, gamma - 180).
  if (gamma >= 90 || gamma < -90) {
    alpha += 180;
    beta = 180 - beta;
    gamma += gamma >= 90 ? -180 : 180;
  }
  if (beta >= 180) beta -= 360;
  alpha = ((alpha % 360) + 360) % 360;
  return { alpha, beta, gamma };
}

// Runs one named check of a browser test: prints "ok" or "FAIL" with its name, and passes a
// failure on.
export function check(name, fn) {
  return Promise.resolve().then(fn).then(
    () => console.log('ok   ' + name),
    (error) => {
      console.log('FAIL ' + name);
      throw error;
    });
}
