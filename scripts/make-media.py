#!/usr/bin/env python3
"""Makes the lesson's sounds and its introduction video.

Sounds (content/audio/, 16-bit mono WAV at 44100 Hz, written here with the standard library):
  click.wav     a short bright tick, when a piece is selected
  thud.wav      a low damped knock, when a piece lands in its slot
  chime.wav     a rising three-note chime, when the lesson is complete
  ambience.ogg  a soft four-second loop of wind-like noise over a low drone, the music channel;
                encoded with Debian's ffmpeg (libvorbis), from ambience.wav made here

Video (content/video/introduction.webm, 640x360, 24 frames a second, 4 seconds, VP8): a
title card that sketches a roof truss line by line, drawn here frame by frame as raw RGB and
encoded by Debian's ffmpeg.

Test clip (tests/data/frames.webm, 64x32, 4 frames a second, 2 seconds): picture i is one flat
grey of level 20 + 25 i, so that a test can tell which picture it was shown.

Run from anywhere: python3 scripts/make-media.py. The outputs are committed; only a change to
them needs ffmpeg (apt-get install ffmpeg).
"""

import math
import os
import random
import struct
import subprocess
import sys
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
AUDIO = os.path.join(ROOT, "content", "audio")
VIDEO = os.path.join(ROOT, "content", "video")
RATE = 44100


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        frames = bytearray()
        for s in samples:
            frames += struct.pack("<h", max(-32767, min(32767, int(round(s * 32767)))))
        out.writeframes(bytes(frames))


def envelope(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay) if attack > 0 else math.exp(-t / decay)


def click():
    n = int(0.06 * RATE)
    return [0.7 * envelope(i / RATE, 0.001, 0.008) * math.sin(2 * math.pi * 2400 * i / RATE) for i in range(n)]


def thud():
    n = int(0.35 * RATE)
    rng = random.Random(7)
    out = []
    for i in range(n):
        t = i / RATE
        freq = 95 - 40 * min(1.0, t / 0.2)
        body = math.sin(2 * math.pi * freq * t) * envelope(t, 0.003, 0.09)
        knock = rng.uniform(-1, 1) * envelope(t, 0.0005, 0.012)
        out.append(0.8 * body + 0.25 * knock)
    return out


def chime():
    notes = [(0.0, 784.0), (0.15, 988.0), (0.30, 1319.0)]
    n = int(1.4 * RATE)
    out = [0.0] * n
    for start, freq in notes:
        first = int(start * RATE)
        for i in range(first, n):
            t = (i - first) / RATE
            e = envelope(t, 0.004, 0.35)
            out[i] += 0.28 * e * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(2 * math.pi * 2 * freq * t))
    return out


def ambience():
    # Four seconds that join end to start: filtered noise with a slow swell, over a drone of
    # whole cycles in four seconds (55 Hz and 82.5 Hz).
    n = 4 * RATE
    rng = random.Random(3)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    low = 0.0
    for _ in range(2):  # two passes around the loop so the filter has no start
        filtered = []
        for x in noise:
            low += 0.02 * (x - low)
            filtered.append(low)
    out = []
    for i in range(n):
        t = i / RATE
        swell = 0.6 + 0.4 * math.sin(2 * math.pi * t / 4.0)
        drone = 0.08 * math.sin(2 * math.pi * 55 * t) + 0.05 * math.sin(2 * math.pi * 82.5 * t)
        out.append(1.6 * swell * filtered[i] + drone)
    return out


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args], check=True)


def make_video(path):
    width, height, fps, seconds = 640, 360, 24, 4
    frames = fps * seconds
    # The truss: a triangle with its king post and two struts, drawn line by line.
    lines = [((120, 290), (520, 290)), ((120, 290), (320, 90)), ((320, 90), (520, 290)),
             ((320, 90), (320, 290)), ((220, 190), (320, 290)), ((420, 190), (320, 290))]
    proc = subprocess.Popen(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                             "-pix_fmt", "rgb24", "-s", f"{width}x{height}", "-r", str(fps), "-i", "-",
                             "-c:v", "libvpx", "-b:v", "300k", "-pix_fmt", "yuv420p", "-an", path],
                            stdin=subprocess.PIPE)
    for f in range(frames):
        t = f / fps
        frame = bytearray(width * height * 3)
        # A dark blue sky that lightens towards the horizon.
        for y in range(height):
            shade = y / height
            row = bytes((int(20 + 40 * shade), int(40 + 60 * shade), int(80 + 70 * shade))) * width
            frame[y * width * 3:(y + 1) * width * 3] = row
        progress = t / (seconds - 0.8)  # all lines drawn by 3.2 s
        for index, ((x0, y0), (x1, y1)) in enumerate(lines):
            share = max(0.0, min(1.0, progress * len(lines) - index))
            steps = int(max(abs(x1 - x0), abs(y1 - y0)) * share)
            for s in range(steps + 1):
                x = int(x0 + (x1 - x0) * s / max(1, int(max(abs(x1 - x0), abs(y1 - y0)))))
                y = int(y0 + (y1 - y0) * s / max(1, int(max(abs(x1 - x0), abs(y1 - y0)))))
                for dy in range(-3, 4):
                    for dx in range(-3, 4):
                        px, py = x + dx, y + dy
                        if 0 <= px < width and 0 <= py < height:
                            o = (py * width + px) * 3
                            frame[o:o + 3] = b"\xf0\xc0\x60"
        # A frame counter strip along the bottom edge: one lit cell per second gone by.
        for second in range(int(t) + 1):
            for y in range(height - 12, height - 4):
                for x in range(20 + second * 30, 40 + second * 30):
                    o = (y * width + x) * 3
                    frame[o:o + 3] = b"\xff\xff\xff"
        proc.stdin.write(bytes(frame))
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit("make-media: ffmpeg failed to encode the video")


def make_test_clip(path):
    width, height, fps, frames = 64, 32, 4, 8
    proc = subprocess.Popen(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                             "-pix_fmt", "rgb24", "-s", f"{width}x{height}", "-r", str(fps), "-i", "-",
                             "-c:v", "libvpx", "-b:v", "200k", "-g", "4", "-pix_fmt", "yuv420p", "-an", path],
                            stdin=subprocess.PIPE)
    for i in range(frames):
        proc.stdin.write(bytes([20 + 25 * i]) * (width * height * 3))
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit("make-media: ffmpeg failed to encode the test clip")


def main():
    os.makedirs(AUDIO, exist_ok=True)
    os.makedirs(VIDEO, exist_ok=True)
    write_wav(os.path.join(AUDIO, "click.wav"), click())
    write_wav(os.path.join(AUDIO, "thud.wav"), thud())
    write_wav(os.path.join(AUDIO, "chime.wav"), chime())
    ambience_wav = os.path.join(AUDIO, "ambience.wav")
    write_wav(ambience_wav, ambience())
    ffmpeg("-i", ambience_wav, "-c:a", "libvorbis", "-q:a", "2", os.path.join(AUDIO, "ambience.ogg"))
    os.remove(ambience_wav)
    make_video(os.path.join(VIDEO, "introduction.webm"))
    make_test_clip(os.path.join(ROOT, "tests", "data", "frames.webm"))


if __name__ == "__main__":
    main()
