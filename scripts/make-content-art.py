#!/usr/bin/env python3
"""Writes the lesson's meshes (content/meshes/*.gltf) and sprite pictures (content/textures/*.png).

The files are kept in the repository; run this again after changing a shape here. Only the
standard library is used. Shapes are written in the application's space (left-handed, +X right,
+Y up, +Z forward, metres) and turned into glTF's right-handed space by mirroring X, which is
what the mesh loader undoes.
"""

import base64
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MESHES = os.path.join(ROOT, "content", "meshes")
TEXTURES = os.path.join(ROOT, "content", "textures")


# --- Geometry ---------------------------------------------------------------------------------

class Builder:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.indices = []

    def quad(self, a, b, c, d, normal):
        """Adds the quad a-b-c-d (in order around it) facing `normal`."""
        base = len(self.positions)
        for p in (a, b, c, d):
            self.positions.append(p)
            self.normals.append(normal)
        # Front faces in glTF run counter-clockwise in its right-handed space; after mirroring X
        # that is the order cross(b - a, c - a) pointing against the normal in ours.
        e1 = [b[i] - a[i] for i in range(3)]
        e2 = [c[i] - a[i] for i in range(3)]
        cross = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        facing = sum(cross[i] * normal[i] for i in range(3))
        if facing < 0:
            self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]
        else:
            self.indices += [base, base + 2, base + 1, base, base + 3, base + 2]

    def box(self, centre, size, rotation_z=0.0):
        """A box of `size` around `centre`, turned by `rotation_z` radians about Z."""
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        cs, sn = math.cos(rotation_z), math.sin(rotation_z)

        def at(x, y, z):
            return (cx + x * cs - y * sn, cy + x * sn + y * cs, cz + z)

        def turn(n):
            return (n[0] * cs - n[1] * sn, n[0] * sn + n[1] * cs, n[2])

        for axis in range(3):
            for sign in (-1.0, 1.0):
                n = [0.0, 0.0, 0.0]
                n[axis] = sign
                u = [0.0, 0.0, 0.0]
                v = [0.0, 0.0, 0.0]
                u[(axis + 1) % 3] = 1.0
                v[(axis + 2) % 3] = 1.0
                half = (hx, hy, hz)
                corners = []
                for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    p = [0.0, 0.0, 0.0]
                    p[axis] = sign * half[axis]
                    p[(axis + 1) % 3] = su * half[(axis + 1) % 3]
                    p[(axis + 2) % 3] = sv * half[(axis + 2) % 3]
                    corners.append(at(*p))
                self.quad(*corners, turn(n))

    def beam(self, a, b, thickness, depth, z=0.0):
        """A beam of square-ish section from point a to point b in the XY plane."""
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        centre = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, z)
        self.box(centre, (length, thickness, depth), math.atan2(dy, dx))


def truss():
    """A roof truss: bottom chord, two rafters, a king post and two webs, 0.64 wide."""
    m = Builder()
    t, d = 0.035, 0.05
    left, right, apex = (-0.32, -0.12), (0.32, -0.12), (0.0, 0.28)
    m.beam(left, right, t, d)
    m.beam((-0.34, -0.13), apex, t, d)
    m.beam((0.34, -0.13), apex, t, d)
    m.beam((0.0, -0.12), (0.0, 0.27), t * 0.8, d * 0.8)
    m.beam((-0.14, -0.12), (-0.16, 0.05), t * 0.7, d * 0.7)
    m.beam((0.14, -0.12), (0.16, 0.05), t * 0.7, d * 0.7)
    return m


def outline():
    """A slot's outline: a thin rectangular frame around where a truss sits."""
    m = Builder()
    w, bottom, top, bar, depth = 0.84, -0.2, 0.38, 0.02, 0.01
    m.box((0.0, bottom, 0.0), (w, bar, depth))
    m.box((0.0, top, 0.0), (w, bar, depth))
    m.box((-w / 2, (bottom + top) / 2, 0.0), (bar, top - bottom + bar, depth))
    m.box((w / 2, (bottom + top) / 2, 0.0), (bar, top - bottom + bar, depth))
    return m


def roof_frame():
    """Two walls with a wall plate across them, in the frame's own space (the plate's top at y 0)."""
    m = Builder()
    wall_height = 2.36
    for x in (-3.3, 3.3):
        m.box((x, -wall_height / 2, 0.0), (0.2, wall_height, 1.2))
    m.box((0.0, -0.05, 0.0), (6.9, 0.1, 0.2))
    # Posts at the gable ends, up to the ridge line.
    for x in (-3.3, 3.3):
        m.box((x, 0.2, 0.0), (0.08, 0.4, 0.08))
    return m


def board_panel():
    """The results board's backing: a panel with a frame, facing the trainee (-Z)."""
    m = Builder()
    m.box((0.0, 0.0, 0.0), (3.6, 2.3, 0.04))
    return m


def button():
    """A round control: a flat disc facing -Z."""
    m = Builder()
    segments, radius, depth = 32, 0.17, 0.03
    for i in range(segments):
        a0 = 2 * math.pi * i / segments
        a1 = 2 * math.pi * (i + 1) / segments
        p0 = (radius * math.cos(a0), radius * math.sin(a0))
        p1 = (radius * math.cos(a1), radius * math.sin(a1))
        # Front and back caps and the rim.
        m.quad((0, 0, -depth / 2), (p0[0], p0[1], -depth / 2), (p1[0], p1[1], -depth / 2), (0, 0, -depth / 2),
               (0, 0, -1))
        m.quad((0, 0, depth / 2), (p1[0], p1[1], depth / 2), (p0[0], p0[1], depth / 2), (0, 0, depth / 2), (0, 0, 1))
        mid = (math.cos((a0 + a1) / 2), math.sin((a0 + a1) / 2), 0)
        m.quad((p0[0], p0[1], -depth / 2), (p1[0], p1[1], -depth / 2), (p1[0], p1[1], depth / 2),
               (p0[0], p0[1], depth / 2), mid)
    return m


def write_gltf(name, mesh):
    positions = [(-p[0], p[1], p[2]) for p in mesh.positions]
    normals = [(-n[0], n[1], n[2]) for n in mesh.normals]
    blob = b"".join(struct.pack("<3f", *p) for p in positions)
    normal_offset = len(blob)
    blob += b"".join(struct.pack("<3f", *n) for n in normals)
    index_offset = len(blob)
    blob += b"".join(struct.pack("<I", i) for i in mesh.indices)
    lo = [min(p[i] for p in positions) for i in range(3)]
    hi = [max(p[i] for p in positions) for i in range(3)]
    document = {
        "asset": {"version": "2.0", "generator": "scripts/make-content-art.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0, "name": name}],
        "meshes": [{"name": name, "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode("ascii")}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": normal_offset, "target": 34962},
            {"buffer": 0, "byteOffset": normal_offset, "byteLength": index_offset - normal_offset, "target": 34962},
            {"buffer": 0, "byteOffset": index_offset, "byteLength": len(blob) - index_offset, "target": 34963},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": 1, "componentType": 5126, "count": len(normals), "type": "VEC3"},
            {"bufferView": 2, "componentType": 5125, "count": len(mesh.indices), "type": "SCALAR"},
        ],
    }
    with open(os.path.join(MESHES, name + ".gltf"), "w") as f:
        json.dump(document, f, separators=(",", ":"))
        f.write("\n")


# --- Pictures ---------------------------------------------------------------------------------

def write_png(name, size, coverage, rgb=(255, 255, 255)):
    """A picture of colour `rgb` whose alpha at each pixel is coverage(x, y) with x, y in -1..1, y up."""
    rows = []
    samples = 4
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            total = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    x = ((px + (sx + 0.5) / samples) / size) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / samples) / size) * 2
                    total += 1.0 if coverage(x, y) else 0.0
            row += bytes([*rgb, int(round(255 * total / (samples * samples)))])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(TEXTURES, name + ".png"), "wb") as f:
        f.write(png)


def near_segment(x, y, a, b, width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width


def main():
    os.makedirs(MESHES, exist_ok=True)
    os.makedirs(TEXTURES, exist_ok=True)
    for name, make in (("truss", truss), ("slot-outline", outline), ("roof-frame", roof_frame),
                       ("board-panel", board_panel), ("button", button)):
        write_gltf(name, make())
    write_png("disc", 64, lambda x, y: x * x + y * y <= 0.92)
    write_png("ring", 64, lambda x, y: 0.62 <= x * x + y * y <= 0.98)
    write_png("tick", 64, lambda x, y: near_segment(x, y, (-0.7, 0.0), (-0.25, -0.55), 0.16)
              or near_segment(x, y, (-0.25, -0.55), (0.75, 0.65), 0.16), (40, 200, 70))
    write_png("cross", 64, lambda x, y: near_segment(x, y, (-0.65, -0.65), (0.65, 0.65), 0.16)
              or near_segment(x, y, (-0.65, 0.65), (0.65, -0.65), 0.16), (225, 50, 45))
    return 0


if __name__ == "__main__":
    sys.exit(main())
