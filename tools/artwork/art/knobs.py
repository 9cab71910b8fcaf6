"""Rotary knob film strips: a dark well with an amber value arc and a
bakelite knob with a spun-copper cap whose pointer turns with the value.

Light and shadows stay fixed while the knurled skirt and the pointer rotate,
so the strip reads as a real knob turning under a lamp.
"""

import math

import numpy as np

from . import raster as R

FRAMES = 127
START_DEG = -135.0
SWEEP_DEG = 270.0


def frame_angle(index, frames=FRAMES):
    """Pointer angle in radians, clockwise from 12 o'clock."""
    return math.radians(START_DEG + SWEEP_DEG * index / (frames - 1))


def _ring_noise(radius, seed, count=400):
    rng = np.random.default_rng(seed)
    table = R.blur(rng.standard_normal((1, count)).astype(np.float32), 0.8, 0)[0]
    table = table / (table.std() + 1e-6)
    idx = np.clip((radius * 6.0).astype(int), 0, count - 1)
    return table[idx]


class KnobStyle:
    def __init__(self, size, cap_ratio, skirt_ratio, ridges, seed):
        self.size = size
        self.cap_ratio = cap_ratio
        self.skirt_ratio = skirt_ratio
        self.ridges = ridges
        self.seed = seed


SMALL = KnobStyle(64, 14.0 / 64, 20.5 / 64, 30, 11)
LARGE = KnobStyle(100, 22.0 / 100, 32.5 / 100, 40, 12)


def render_frame(style, index, frames=FRAMES, ss=4):
    n = style.size
    c = R.Canvas(n, n, ss)
    X, Y = c.X, c.Y
    cx = cy = n / 2.0
    k = n / 64.0
    angle = frame_angle(index, frames)
    r = np.hypot(X - cx, Y - cy)
    theta = R.angle_field(X, Y, cx, cy)

    # Recessed well with a bright lip at the bottom (light from above).
    well_r = n * 0.477
    d_well = r - well_r
    well_col = np.zeros(c.shape + (3,), np.float32)
    shade = np.clip((Y - (cy - well_r)) / (2 * well_r), 0, 1)
    well_col[...] = np.array(R.hex_colour("0b0807")[:3])
    well_col += (np.array(R.hex_colour("1f1712")[:3]) - well_col) * shade[..., None]
    c.fill(c.cov(d_well), well_col)
    # Inner shadow at the top of the well.
    top_shadow = np.clip(1.0 - R.blur(R.shift(c.cov(d_well + 2.0 * k), 0, int(2.0 * k * ss)), 1.6 * k * ss), 0, 1)
    c.fill(c.cov(d_well) * top_shadow, (0, 0, 0, 1), 0.75)
    c.fill(c.cov(np.abs(d_well + 0.3 * k) - 0.45 * k) * np.clip((Y - cy) / well_r, 0, 1) ** 1.5, (0.93, 0.72, 0.52, 1), 0.55)

    # Value arc: dark track, then the lit part with a soft glow.
    arc_r = n * 0.405
    arc_w = 1.35 * k
    start = math.radians(START_DEG)
    end_full = math.radians(START_DEG + SWEEP_DEG)

    def arc_dist(a0, a1):
        band = np.abs(r - arc_r) - arc_w
        within = (theta >= a0) & (theta <= a1)
        ends = np.minimum(
            np.hypot(X - (cx + arc_r * math.sin(a0)), Y - (cy - arc_r * math.cos(a0))),
            np.hypot(X - (cx + arc_r * math.sin(a1)), Y - (cy - arc_r * math.cos(a1)))) - arc_w
        return np.where(within, band, ends)

    c.fill(c.cov(arc_dist(start, end_full)), R.hex_colour("3a2b22"))
    # Scale dots just inside the well rim.
    for i in range(11):
        a = math.radians(START_DEG + SWEEP_DEG * i / 10.0)
        dr = arc_r + 3.3 * k
        d = R.sd_circle(X, Y, cx + dr * math.sin(a), cy - dr * math.cos(a), 0.55 * k)
        c.fill(c.cov(d), R.hex_colour("8a6a52"), 0.9)
    if index > 0:
        lit = arc_dist(start, angle)
        m = c.cov(lit)
        t = np.clip((theta - start) / (end_full - start), 0, 1)
        col = np.zeros(c.shape + (3,), np.float32)
        a_col = np.array(R.hex_colour("d9561c")[:3])
        b_col = np.array(R.hex_colour("ffc466")[:3])
        col[...] = a_col + (b_col - a_col) * t[..., None]
        glow = R.blur(m, 1.6 * k * ss)
        c.add(glow * c.cov(d_well), R.hex_colour("ff7a1f"), 0.55)
        c.fill(m, col)
        c.fill(c.cov(np.abs(r - arc_r) - arc_w * 0.35) * m, (1, 0.93, 0.75, 1), 0.45)

    # Knob shadow.
    skirt_r = n * style.skirt_ratio
    d_skirt = r - skirt_r
    c.shadow(d_skirt, 1.8 * k, offset=(0.8 * k, 2.0 * k), alpha=0.85)

    # Knurled bakelite skirt; ridges turn with the knob.
    rel = theta - angle
    ridges = 0.5 + 0.5 * np.cos(rel * style.ridges)
    light = np.clip(-(Y - cy) / skirt_r * 0.8 - (X - cx) / skirt_r * 0.25, -1, 1)
    base = 0.10 + 0.07 * light
    skirt = np.zeros(c.shape + (3,), np.float32)
    tint = np.array([1.0, 0.82, 0.70], np.float32)
    val = (base + 0.05 * ridges * (0.6 + 0.4 * light))[..., None]
    skirt[...] = tint * val
    c.fill(c.cov(d_skirt), skirt)
    # Rim highlight on the skirt's upper edge, dark line at the lower edge.
    edge = c.cov(np.abs(d_skirt + 0.7 * k) - 0.55 * k)
    c.fill(edge * np.clip(-(Y - cy) / skirt_r, 0, 1), (1.0, 0.86, 0.72, 1), 0.35)
    c.fill(c.cov(np.abs(d_skirt + 0.4 * k) - 0.45 * k) * np.clip((Y - cy) / skirt_r, 0, 1), (0, 0, 0, 1), 0.6)

    # Spun-copper cap with fixed anisotropic highlights.
    cap_r = n * style.cap_ratio
    d_cap = r - cap_r
    c.shadow(d_cap, 0.9 * k, offset=(0.0, 0.9 * k), alpha=0.7)
    spin = (0.55 + 0.22 * np.cos(2.0 * (theta + 0.55)) + 0.10 * np.cos(4.0 * (theta + 0.55))
            + 0.035 * _ring_noise(r / k, style.seed))
    vert = np.clip(-(Y - cy) / cap_r, -1, 1)
    spin = spin + 0.12 * vert
    copper_dark = np.array(R.hex_colour("5a2d14")[:3], np.float32)
    copper_mid = np.array(R.hex_colour("b8703f")[:3], np.float32)
    copper_hi = np.array(R.hex_colour("ffd2a8")[:3], np.float32)
    s = np.clip(spin, 0, 1)[..., None]
    cap = np.where(s < 0.6, copper_dark + (copper_mid - copper_dark) * (s / 0.6),
                   copper_mid + (copper_hi - copper_mid) * ((s - 0.6) / 0.4))
    c.fill(c.cov(d_cap), cap)
    # Chamfer: bright rim on top, dark underneath.
    rim = c.cov(np.abs(d_cap + 0.55 * k) - 0.5 * k)
    c.fill(rim * np.clip(-(Y - cy) / cap_r + 0.2, 0, 1), (1.0, 0.9, 0.78, 1), 0.6)
    c.fill(rim * np.clip((Y - cy) / cap_r, 0, 1), (0.12, 0.05, 0.02, 1), 0.5)

    # Pointer: a cream line from the cap centre across the skirt.
    sx, sy = math.sin(angle), -math.cos(angle)
    p0 = 3.2 * k
    p1 = skirt_r - 1.6 * k
    d_ptr = R.sd_segment(X, Y, cx + sx * p0, cy + sy * p0, cx + sx * p1, cy + sy * p1, 1.05 * k)
    c.fill(c.cov(d_ptr - 0.6 * k), (0.05, 0.02, 0.0, 1), 0.55)
    c.fill(c.cov(d_ptr), R.hex_colour("fff0d8"))
    return c.result()


def render_strip(style, frames=FRAMES):
    n = style.size
    out = np.zeros((n * frames, n, 4), np.float32)
    for i in range(frames):
        out[i * n:(i + 1) * n] = render_frame(style, i, frames)
    return out
