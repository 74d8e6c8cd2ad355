#!/usr/bin/python3
"""Draws Padlume's built-in pictures and its alarm sound.

Called by make-assets.sh, which turns the raw pictures written here into
JPEG, PNG and ICO files with ImageMagick. Standard library only; every random
choice comes from a fixed seed, so the output is the same on every run.

    make-assets.py OUTDIR

writes into OUTDIR:
    background.ppm             1920 x 1440 lock-screen background (RGB)
    alarm_red.pam, alarm_blue.pam   235 x 256 warning lamp (RGBA)
    icon_256.pam ... icon_16.pam    program icon sizes (RGBA)
    tray_normal_32.pam ... tray_normal_16.pam, tray_off_32.pam ... tray_off_16.pam
                               tray icon sizes (RGBA)
    alarm.wav                  8-bit mono 11025 Hz siren, loops seamlessly
"""

import math
import os
import random
import struct
import sys
import wave


# ---------------------------------------------------------------------------
# Small helpers


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def gradient(stops, t):
    """Colour at t of a list of (position, (r, g, b)) stops, positions rising."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, smoothstep(0.0, 1.0, (t - p0) / (p1 - p0)))
    return stops[-1][1]


def write_ppm(path, width, height, rows):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        for row in rows:
            f.write(row)


def write_pam(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) floats 0..1, straight alpha."""
    with open(path, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                % (width, height))
        out = bytearray()
        for row in pixels:
            for r, g, b, a in row:
                out += bytes((round(clamp(r) * 255), round(clamp(g) * 255),
                              round(clamp(b) * 255), round(clamp(a) * 255)))
        f.write(out)


class ValueNoise1D:
    """Smooth 1-D value noise: random values on a lattice, cosine-interpolated."""

    def __init__(self, rng, count=4096):
        self.values = [rng.random() * 2.0 - 1.0 for _ in range(count)]
        self.count = count

    def __call__(self, x):
        i = math.floor(x)
        f = x - i
        a = self.values[i % self.count]
        b = self.values[(i + 1) % self.count]
        t = (1.0 - math.cos(f * math.pi)) * 0.5
        return a + (b - a) * t


# ---------------------------------------------------------------------------
# Canvas with straight-alpha "over" composition for the lamp and the icons.


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        # premultiplied colour and alpha
        self.px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(width)] for _ in range(height)]

    def paint(self, shader):
        """shader(x, y) -> None or (r, g, b, a), sampled at the pixel centre."""
        for y in range(self.height):
            row = self.px[y]
            fy = y + 0.5
            for x in range(self.width):
                s = shader(x + 0.5, fy)
                if s is None:
                    continue
                r, g, b, a = s
                if a <= 0.0:
                    continue
                a = min(a, 1.0)
                p = row[x]
                k = 1.0 - a
                p[0] = r * a + p[0] * k
                p[1] = g * a + p[1] * k
                p[2] = b * a + p[2] * k
                p[3] = a + p[3] * k

    def straight(self):
        rows = []
        for row in self.px:
            out = []
            for r, g, b, a in row:
                if a > 1e-6:
                    out.append((r / a, g / a, b / a, a))
                else:
                    out.append((0.0, 0.0, 0.0, 0.0))
            rows.append(out)
        return rows


def cover(d, px=1.0):
    """Anti-aliased coverage of a shape from its signed distance (negative inside)."""
    return clamp(0.5 - d / px)


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_round_box(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - r


def sd_segment(x, y, ax, ay, bx, by, r):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    h = clamp((px * dx + py * dy) / (dx * dx + dy * dy))
    return math.hypot(px - dx * h, py - dy * h) - r


# ---------------------------------------------------------------------------
# Lock-screen background: a dusk sky over misty hills and a still lake.

BG_W, BG_H = 1920, 1440


def render_background(path):
    rng = random.Random(20001)
    W, H = BG_W, BG_H
    shore = int(H * 0.772)          # water line
    sun_x, sun_y, sun_r = W * 0.655, H * 0.596, 30.0

    sky_stops = [
        (0.00, (17, 24, 58)),
        (0.22, (36, 44, 96)),
        (0.42, (84, 78, 138)),
        (0.56, (160, 116, 158)),
        (0.66, (226, 158, 156)),
        (0.74, (247, 196, 160)),
        (0.78, (250, 212, 170)),
    ]
    sky_rows = [gradient(sky_stops, y / H) for y in range(shore + 1)]

    # Hill layers, far to near: (base height, relief, colour, mist colour,
    # mist depth, mist strength, noise scales)
    mist = (214, 170, 184)
    layers = [
        (0.612, 34.0, (156, 118, 160), mist, 60.0, 0.70, (700.0, 260.0, 90.0)),
        (0.655, 52.0, (118, 90, 142), mist, 80.0, 0.62, (620.0, 210.0, 70.0)),
        (0.700, 58.0, (82, 66, 118), (190, 150, 176), 90.0, 0.55, (520.0, 170.0, 55.0)),
        (0.742, 44.0, (50, 44, 86), (160, 126, 160), 70.0, 0.45, (430.0, 140.0, 38.0)),
    ]
    ridges = []
    for base, relief, *_rest in layers:
        scales = _rest[-1]
        noise = [ValueNoise1D(rng) for _ in scales]
        offs = [rng.random() * 1000.0 for _ in scales]
        ridge = []
        for x in range(W):
            h = 0.0
            amp = 1.0
            for n, s, o in zip(noise, scales, offs):
                h += n(x / s + o) * amp
                amp *= 0.42
            ridge.append(H * base - relief * h)
        ridges.append(ridge)

    # Stars: few and faint, only high in the sky.
    stars = {}
    for _ in range(260):
        sx = rng.randrange(W)
        sy = int((rng.random() ** 1.8) * H * 0.42)
        stars[(sx, sy)] = (0.25 + 0.75 * rng.random() ** 3) * (1.0 - sy / (H * 0.42))

    def upper_pixel(x, y):
        c = sky_rows[y]
        r, g, b = c
        # sun glow and disc
        dx, dy = x - sun_x, (y - sun_y) * 1.15
        d = math.sqrt(dx * dx + dy * dy)
        glow = 0.45 * math.exp(-d / 300.0) + 0.45 * math.exp(-d / 75.0)
        r += (255 - r) * glow
        g += (214 - g) * glow * 0.9
        b += (170 - b) * glow * 0.6
        disc = clamp((sun_r - d) / 3.0 + 0.5)
        if disc > 0.0:
            r, g, b = mix((r, g, b), (255, 238, 206), disc * 0.95)
        s = stars.get((x, y))
        if s:
            r, g, b = mix((r, g, b), (235, 238, 255), s)
        # hills, far to near
        for (base, relief, col, mcol, mdepth, mstr, _), ridge in zip(layers, ridges):
            t = y + 0.5 - ridge[x]
            if t <= -0.5:
                continue
            a = clamp(t + 0.5)
            m = mstr * smoothstep(0.0, mdepth, t) + 0.18 * mstr
            hc = mix(col, mcol, clamp(m))
            r, g, b = mix((r, g, b), hc, a)
        return r, g, b

    upper = []
    for y in range(shore):
        upper.append([upper_pixel(x, y) for x in range(W)])

    rows = []
    water = (28, 30, 62)
    for y in range(H):
        row = bytearray(W * 3)
        if y < shore:
            src = upper[y]
            depth = 0.0
        else:
            depth = (y - shore) / (H - shore)
        for x in range(W):
            if y < shore:
                r, g, b = src[x]
            else:
                # reflection with a gentle ripple, darker and bluer with depth
                wob = 1.6 * (1 + 3 * depth) * math.sin(y * 0.21 + 2.3 * math.sin(x * 0.004 + y * 0.05))
                my = int(2 * shore - y - 1 + wob * 0.4)
                mx = int(x + wob)
                my = min(max(my, 0), shore - 1)
                mx = min(max(mx, 0), W - 1)
                r, g, b = upper[my][mx]
                r, g, b = mix((r, g, b), water, 0.12 + 0.55 * depth)
                # glitter path under the sun
                spread = 30.0 + 260.0 * depth
                lane = math.exp(-(((x - sun_x) / spread) ** 2))
                streak = max(0.0, math.sin(y * 0.83 + 4.0 * math.sin(x * 0.013 + y * 0.11))) ** 10
                dash = max(0.0, math.sin(x * 0.045 + 7.0 * math.sin(y * 0.37))) ** 2
                glint = lane * streak * dash * (0.45 - 0.30 * depth)
                r, g, b = mix((r, g, b), (255, 226, 190), glint)
            # low mist lying on the water line
            band = math.exp(-(((y - shore + 4) / 24.0) ** 2)) * 0.5
            r, g, b = mix((r, g, b), (216, 178, 190), band)
            # soft vignette
            vx = (x / W - 0.5) * 1.6
            vy = (y / H - 0.5) * 1.6
            v = 1.0 - 0.28 * smoothstep(0.35, 1.25, vx * vx + vy * vy)
            # fine grain keeps the gradients free of bands
            n = (rng.random() + rng.random() - 1.0) * 5.0
            i = x * 3
            row[i] = int(clamp(r * v + n, 0, 255) + 0.5) if r * v + n < 254.5 else 255
            row[i + 1] = int(clamp(g * v + n, 0, 255) + 0.5) if g * v + n < 254.5 else 255
            row[i + 2] = int(clamp(b * v + n, 0, 255) + 0.5) if b * v + n < 254.5 else 255
        rows.append(bytes(row))
    write_ppm(path, W, H, rows)


# ---------------------------------------------------------------------------
# Warning lamp, 235 x 256, red or blue.

LAMP_W, LAMP_H = 235, 256


def render_lamp(path, state):
    if state == "red":
        dark, bright, core = (0.55, 0.02, 0.03), (1.0, 0.16, 0.10), (1.0, 0.93, 0.80)
        beams = (math.radians(200), math.radians(-20))
    else:
        dark, bright, core = (0.02, 0.10, 0.55), (0.16, 0.45, 1.0), (0.85, 0.95, 1.0)
        beams = (math.radians(160), math.radians(20))
    cx = 117.5
    dome_top, dome_bottom = 72.0, 186.0
    dome_r = 47.0
    dome_cy = dome_top + dome_r
    bulb_y = 138.0

    def sd_dome(x, y):
        # half circle on top of a rectangle
        box = sd_round_box(x, y, cx, (dome_cy + dome_bottom) / 2, dome_r, (dome_bottom - dome_cy) / 2, 0.0)
        return min(box, sd_circle(x, y, cx, dome_cy, dome_r))

    def edge_fade(x, y):
        m = min(x, y, LAMP_W - x, LAMP_H - y)
        return smoothstep(0.0, 22.0, m)

    c = Canvas(LAMP_W, LAMP_H)

    # Shadow under the base
    def shadow(x, y):
        d = ((x - cx) / 78.0) ** 2 + ((y - 240.0) / 7.0) ** 2
        return (0.0, 0.0, 0.0, 0.45 * math.exp(-d * 2.0))
    c.paint(shadow)

    # Halo and light beams behind the lamp
    def halo(x, y):
        d = sd_dome(x, y)
        if d < 0:
            return None
        dx, dy = x - cx, y - bulb_y
        r = math.hypot(dx, dy)
        a = 0.80 * math.exp(-((d / 20.0) ** 2)) + 0.30 * math.exp(-((r / 78.0) ** 2))
        ang = math.atan2(dy, dx)
        for b in beams:
            da = math.atan2(math.sin(ang - b), math.cos(ang - b))
            a += 0.40 * math.exp(-((da / 0.22) ** 2)) * math.exp(-r / 120.0) * smoothstep(40.0, 60.0, r)
        a *= edge_fade(x, y)
        col = mix(bright, core, 0.25 * math.exp(-d / 10.0))
        return (col[0], col[1], col[2], a)
    c.paint(halo)

    # Base: collar and plinth, brushed dark metal
    def base(x, y):
        out = None
        dp = sd_round_box(x, y, cx, 216.0, 72.0, 19.0, 7.0)
        if dp < 1.0:
            t = (y - 197.0) / 38.0
            v = 0.50 - 0.34 * t + 0.04 * math.sin(x * 0.9) * 0.3
            if y < 200.0:
                v += 0.22 * (1.0 - (y - 197.0) / 3.0)
            shade = 0.08 * (1 - abs(x - cx) / 72.0)
            g = clamp(v + shade)
            out = (g * 0.92, g * 0.95, g, cover(dp))
        dc = sd_round_box(x, y, cx, 191.0, 57.0, 8.0, 3.0)
        if dc < 1.0:
            t = (y - 183.0) / 16.0
            g = clamp(0.36 - 0.22 * t + 0.06 * (1 - abs(x - cx) / 57.0))
            a = cover(dc)
            if out is None:
                out = (g * 0.92, g * 0.95, g, a)
            else:
                k = 1 - a
                out = (g * 0.92 * a + out[0] * k, g * 0.95 * a + out[1] * k, g * a + out[2] * k,
                       max(a, out[3]))
        return out
    c.paint(base)

    # Glass dome with the bulb glowing inside
    def dome(x, y):
        d = sd_dome(x, y)
        if d > 1.0:
            return None
        u = (x - cx) / dome_r
        shade = 1.0 - 0.60 * u * u
        ribs = 0.07 * math.cos(u * math.pi * 3.5)
        col = mix(dark, bright, clamp(shade + ribs))
        dx, dy = x - cx, (y - bulb_y) * 0.85
        hot = math.exp(-(dx * dx + dy * dy) / (2 * 19.0 ** 2))
        col = mix(col, core, clamp(hot * 1.05))
        # darker rim of the glass
        rim = smoothstep(-5.0, 0.0, d)
        col = mix(col, dark, rim * 0.55)
        # lower band where the dome sits in the collar
        band = smoothstep(170.0, 184.0, y)
        col = mix(col, dark, band * 0.5)
        return (col[0], col[1], col[2], cover(d))
    c.paint(dome)

    # Specular highlights on the glass
    def gloss(x, y):
        if sd_dome(x, y) > 0:
            return None
        hx, hy = (x - (cx - 25.0)) / 7.5, (y - 112.0) / 28.0
        a = 0.70 * math.exp(-(hx * hx + hy * hy) * 1.6)
        hx2, hy2 = (x - (cx + 28.0)) / 4.0, (y - 125.0) / 20.0
        a += 0.28 * math.exp(-(hx2 * hx2 + hy2 * hy2) * 1.6)
        return (1.0, 1.0, 1.0, a)
    c.paint(gloss)

    # A small cap on top
    def cap(x, y):
        d = sd_round_box(x, y, cx, 70.0, 9.0, 4.0, 2.5)
        if d > 1.0:
            return None
        g = clamp(0.55 - (y - 66.0) / 8.0 * 0.3)
        return (g * 0.92, g * 0.95, g, cover(d))
    c.paint(cap)

    write_pam(path, LAMP_W, LAMP_H, c.straight())


# ---------------------------------------------------------------------------
# Program icon: a padlock over a dot grid.

# The sizes Windows asks for: the small icon and the large one at 100 % to
# 250 % scaling, and the views of Explorer.
ICON_SIZES = (256, 128, 64, 48, 40, 32, 24, 20, 16)
# The notification area's small icon at 100 % to 200 % scaling.
TRAY_SIZES = (32, 24, 20, 16)


def render_icon(path, size, variant="normal"):
    """variant: "normal" or "off" (grey, with a red no-entry mark)."""
    s = float(size)
    px = 1.0 / s            # one pixel in unit coordinates
    small = size <= 16
    grey = variant == "off"
    c = Canvas(size, size)

    def tone(col):
        if not grey:
            return col
        l = 0.30 * col[0] + 0.59 * col[1] + 0.11 * col[2]
        return (l, l, l)

    # Tile
    inset = 0.0 if small else 0.03
    radius = 0.19 if small else 0.2
    top, bottom = tone((0.22, 0.52, 0.92)), tone((0.09, 0.24, 0.60))

    def tile(x, y):
        u, v = x / s, y / s
        d = sd_round_box(u, v, 0.5, 0.5, 0.5 - inset, 0.5 - inset, radius)
        if d > px:
            return None
        col = mix(top, bottom, v)
        # slightly darker rim gives the tile an edge on light backgrounds
        rim = smoothstep(-1.6 * px, 0.0, d)
        col = mix(col, tone((0.05, 0.14, 0.38)), rim * 0.6)
        return (col[0], col[1], col[2], cover(d, px))
    c.paint(tile)

    # Dot grid and a drawn stroke
    grid = (0.18, 0.5, 0.82)
    dot_r = max(0.055, 0.7 * px)
    if small:
        # only the corner dots: at 16 pixels the full grid crowds the lock
        points = [(2.5 / 16, 2.5 / 16), (13.5 / 16, 2.5 / 16), (2.5 / 16, 13.5 / 16), (13.5 / 16, 13.5 / 16)]
        dot_r = 0.9 / 16
    else:
        points = [(gx, gy) for gy in grid for gx in grid]

    def dots(x, y):
        u, v = x / s, y / s
        a = 0.0
        if not small:
            w = max(0.026, 0.8 * px)
            d = min(sd_segment(u, v, grid[0], grid[0], grid[0], grid[2], w),
                    sd_segment(u, v, grid[0], grid[2], grid[2], grid[2], w))
            a = 0.55 * cover(d, px)
        for gx, gy in points:
            a = max(a, 0.92 * cover(sd_circle(u, v, gx, gy, dot_r), px))
        if a <= 0:
            return None
        col = tone((0.80, 0.93, 1.0))
        return (col[0], col[1], col[2], a)
    c.paint(dots)

    # Padlock; at 16 pixels its edges sit on whole pixels so it stays crisp
    if small:
        sh_cx, sh_cy, sh_R, sh_t = 0.5, 7.0 / 16, 3.0 / 16, 2.0 / 16
        body = (0.5, 10.5 / 16, 5.0 / 16, 3.5 / 16, 1.0 / 16)
    else:
        sh_cx, sh_cy, sh_R, sh_t = 0.5, 0.44, 0.135, max(0.065, 1.6 * px)
        body = (0.5, 0.65, 0.235, 0.20, 0.06)   # cx, cy, half width, half height, radius

    def shackle(x, y):
        u, v = x / s, y / s
        if v <= sh_cy:
            d = abs(math.hypot(u - sh_cx, v - sh_cy) - sh_R) - sh_t / 2
        else:
            d = min(abs(u - (sh_cx - sh_R)), abs(u - (sh_cx + sh_R))) - sh_t / 2
            d = max(d, v - body[1])
        if d > px:
            return None
        g = 0.92 - 0.35 * clamp((v - (sh_cy - sh_R)) / 0.3)
        hl = 0.12 * (1 - clamp(abs(u - sh_cx + 0.04) / 0.2))
        col = (g * 0.92 + hl, g * 0.95 + hl, g + hl)
        return (col[0], col[1], col[2], cover(d, px))
    c.paint(shackle)

    gold_top, gold_bottom = tone((1.0, 0.86, 0.38)), tone((0.90, 0.58, 0.12))

    def lockbody(x, y):
        u, v = x / s, y / s
        bx, by, hw, hh, br = body
        d = sd_round_box(u, v, bx, by, hw, hh, br)
        if d > px:
            return None
        t = (v - (by - hh)) / (2 * hh)
        col = mix(gold_top, gold_bottom, t)
        edge = smoothstep(-1.3 * px, 0.0, d)
        col = mix(col, tone((0.55, 0.32, 0.05)), edge * 0.7)
        # keyhole
        if small:
            kd = sd_round_box(u, v, bx, by, px, 1.5 * px, 0.0)
        else:
            kd = min(sd_circle(u, v, bx, by - 0.02, 0.048),
                     sd_round_box(u, v, bx, by + 0.045, 0.02, 0.06, 0.0))
        k = cover(kd, px)
        col = mix(col, tone((0.30, 0.16, 0.02)), k * 0.9)
        return (col[0], col[1], col[2], cover(d, px))
    c.paint(lockbody)

    if grey:
        # red no-entry badge at the bottom right
        bcx, bcy, br = 0.75, 0.75, 0.25

        def badge(x, y):
            u, v = x / s, y / s
            d = sd_circle(u, v, bcx, bcy, br)
            if d > px:
                return None
            inner = sd_circle(u, v, bcx, bcy, br - max(0.06, px))
            col = mix((1.0, 1.0, 1.0), (0.86, 0.12, 0.12), cover(inner, px))
            bar = sd_round_box(u, v, bcx, bcy, br * 0.62, max(0.045, 0.5 * px), 0.0)
            col = mix(col, (1.0, 1.0, 1.0), cover(bar, px))
            return (col[0], col[1], col[2], cover(d, px))
        c.paint(badge)

    write_pam(path, size, size, c.straight())


# ---------------------------------------------------------------------------
# Alarm sound: one rise-and-fall sweep that loops without a click.

RATE = 11025
SAMPLES = 10720          # 10,764-byte file: 44-byte header + samples


def render_alarm(path):
    duration = SAMPLES / RATE
    # Centre frequency with a whole number of periods in the loop, so the phase
    # at the end equals the phase at the start.
    periods = 800
    fc = periods / duration
    fa = 360.0           # half the sweep width
    frames = bytearray()
    for n in range(SAMPLES):
        t = n / RATE
        # phase of f(t) = fc - fa cos(2 pi t / duration), integrated
        phase = 2 * math.pi * (fc * t - fa * duration / (2 * math.pi) * math.sin(2 * math.pi * t / duration))
        # fundamental and third harmonic; the third stays below 5512 Hz
        v = 0.70 * math.sin(phase) + 0.22 * math.sin(3 * phase)
        frames.append(int(round(128 + 127 * v)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    what = set(sys.argv[2:]) or {"background", "lamps", "icons", "sound"}
    if "sound" in what:
        render_alarm(os.path.join(out, "alarm.wav"))
    if "icons" in what:
        for size in ICON_SIZES:
            render_icon(os.path.join(out, "icon_%d.pam" % size), size)
        for size in TRAY_SIZES:
            render_icon(os.path.join(out, "tray_normal_%d.pam" % size), size)
            render_icon(os.path.join(out, "tray_off_%d.pam" % size), size, "off")
    if "lamps" in what:
        render_lamp(os.path.join(out, "alarm_red.pam"), "red")
        render_lamp(os.path.join(out, "alarm_blue.pam"), "blue")
    if "background" in what:
        render_background(os.path.join(out, "background.ppm"))


if __name__ == "__main__":
    main()
