"""Small control images: the status-bar switch and the level-fader bars and thumbs."""

import numpy as np

from . import raster as R

SWITCH_W, SWITCH_H = 134, 128

# Bar gradient along the fader, low end first.
BAR_STOPS = [
    (0, "426a02"), (100, "547d05"), (200, "648e08"), (300, "76a10d"),
    (400, "a3ab1f"), (500, "d1b530"), (539, "e1b736"),
]
# Shading across the bar, measured at pixel 300 where the middle row is #76a10d.
BAR_EDGE_LIGHT = np.array([0x84 / 0x76, 0xB3 / 0xA1, 0x0F / 0x0D], np.float32)
BAR_EDGE_DARK = np.array([0x5A / 0x76, 0x7A / 0xA1, 0x0A / 0x0D], np.float32)


def _switch_frame(c, y0, on):
    X, Y = c.X, c.Y
    w = SWITCH_W
    tx0, tx1 = 9.0, w - 9.0
    ty0, ty1 = y0 + 11.0, y0 + 53.0
    rad = (ty1 - ty0) / 2.0
    track = R.sd_round_rect(X, Y, tx0, ty0, tx1, ty1, rad)
    # Bezel ring around the track.
    ring = R.sd_round_rect(X, Y, tx0 - 4, ty0 - 4, tx1 + 4, ty1 + 4, rad + 4)
    c.shadow(ring, 2.5, offset=(0, 1.5), alpha=0.6)
    t = np.clip((Y - (ty0 - 4)) / (ty1 - ty0 + 8), 0, 1)[..., None]
    bez = np.array(R.hex_colour("4a5866")[:3]) * (1 - t) + np.array(R.hex_colour("161d25")[:3]) * t
    c.fill(c.cov(ring), bez)
    t2 = np.clip((Y - ty0) / (ty1 - ty0), 0, 1)[..., None]
    if on:
        col = np.array(R.hex_colour("e0661a")[:3]) * (1 - t2) + np.array(R.hex_colour("ffb347")[:3]) * t2
    else:
        col = np.array(R.hex_colour("0b1016")[:3]) * (1 - t2) + np.array(R.hex_colour("1c2530")[:3]) * t2
    c.fill(c.cov(track), col)
    inner = R.blur(R.shift(c.cov(-track), 0, int(3 * c.ss)), 2.5 * c.ss)
    c.fill(c.cov(track) * inner, (0, 0, 0, 1), 0.55 if on else 0.75)
    if on:
        glow = R.blur(c.cov(track), 4 * c.ss)
        c.fill(glow * (1 - c.cov(ring)), R.hex_colour("ff8a2a"), 0.35)
        # "I" marker on the left half.
        mark = R.sd_round_rect(X, Y, tx0 + 30 - 2.5, (ty0 + ty1) / 2 - 8, tx0 + 30 + 2.5, (ty0 + ty1) / 2 + 8, 2.5)
        c.fill(c.cov(mark), R.hex_colour("fff3dc"), 0.9)
    else:
        mark = R.sd_circle(X, Y, tx1 - 32, (ty0 + ty1) / 2, 6.5)
        c.fill(c.cov(np.abs(mark) - 1.6), R.hex_colour("5d6b79"))
    # Thumb.
    kx = tx1 - rad if on else tx0 + rad
    ky = (ty0 + ty1) / 2
    knob = R.sd_circle(X, Y, kx, ky, rad - 3.5)
    c.shadow(knob, 2.5, offset=(0, 2.0), alpha=0.8)
    ang = R.angle_field(X, Y, kx, ky)
    s = 0.6 + 0.18 * np.cos(2 * (ang + 0.6)) + 0.2 * np.clip(-(Y - ky) / rad, -1, 1)
    lo = np.array(R.hex_colour("7c8894")[:3], np.float32)
    hi = np.array(R.hex_colour("f4f6f8")[:3], np.float32)
    c.fill(c.cov(knob), lo + (hi - lo) * np.clip(s, 0, 1)[..., None])
    c.fill(c.cov(np.abs(knob + 0.8) - 0.8) * np.clip(-(Y - ky) / rad, 0, 1), (1, 1, 1, 1), 0.7)
    c.fill(c.cov(np.abs(knob + 0.8) - 0.8) * np.clip((Y - ky) / rad, 0, 1), (0, 0, 0, 1), 0.35)


def switch_image():
    """Two stacked states: off above, on below."""
    c = R.Canvas(SWITCH_W, SWITCH_H, ss=4)
    _switch_frame(c, 0.0, on=False)
    _switch_frame(c, 64.0, on=True)
    return c.result()


def _bar_row_colours(length=540):
    xs = np.arange(length, dtype=np.float32)
    cols = np.zeros((length, 3), np.float32)
    for (x0, c0), (x1, c1) in zip(BAR_STOPS, BAR_STOPS[1:]):
        a = np.array(R.hex_colour(c0)[:3], np.float32)
        b = np.array(R.hex_colour(c1)[:3], np.float32)
        m = (xs >= x0) & (xs <= x1)
        t = ((xs[m] - x0) / (x1 - x0))[:, None]
        cols[m] = a + (b - a) * t
    return cols


def bar_horizontal():
    """540 x 14 RGB: dark green to amber, lit from the top edge."""
    base = _bar_row_colours()
    h = 14
    rows = []
    mid = h // 2  # row 7 carries the gradient's own colours
    for y in range(h):
        if y <= mid:
            k = 1.0 + (BAR_EDGE_LIGHT - 1.0) * ((mid - y) / mid)
        else:
            k = 1.0 + (BAR_EDGE_DARK - 1.0) * ((y - mid) / (h - 1 - mid))
        rows.append(np.clip(base * k, 0, 1))
    img = np.stack(rows)
    return img


def bar_vertical():
    """14 x 540 RGB: the same gradient, amber at the top, lit from the left."""
    h = bar_horizontal()  # (14, 540, 3)
    return np.ascontiguousarray(h.transpose(1, 0, 2)[::-1])


def thumb_horizontal():
    """63 x 74 RGBA: a dark cap with a light vertical centre line."""
    w, h = 63, 74
    c = R.Canvas(w, h, ss=4)
    X, Y = c.X, c.Y
    body = R.sd_round_rect(X, Y, 7, 4, w - 7, h - 6, 9)
    c.shadow(body, 3.0, offset=(0, 2.0), alpha=0.8)
    t = np.clip((X - 7) / (w - 14), 0, 1)
    s = 0.16 + 0.10 * np.exp(-((t - 0.35) / 0.25) ** 2)
    col = np.array([0.92, 0.95, 1.0], np.float32) * s[..., None]
    c.fill(c.cov(body), col)
    for gy in (16, 22, 52, 58):
        groove = R.sd_round_rect(X, Y, 14, gy - 1.1, w - 14, gy + 1.1, 1.0)
        c.fill(R.shift(c.cov(groove), 0, int(1.2 * c.ss)), (1, 1, 1, 1), 0.12)
        c.fill(c.cov(groove), (0, 0, 0, 1), 0.55)
    light = R.bevel_light(body, 2.5, c.ss)
    c.fill(c.cov(body) * np.clip(light, 0, 1), (1, 1, 1, 1), 0.45)
    c.fill(c.cov(body) * np.clip(-light, 0, 1), (0, 0, 0, 1), 0.5)
    line = R.sd_round_rect(X, Y, w / 2 - 1.8, 10, w / 2 + 1.8, h - 12, 1.8)
    c.fill(c.cov(line), R.hex_colour("f2f2ee"))
    return c.result()


def thumb_vertical():
    """94 x 38 RGBA: a light grey cap with a dark horizontal centre line."""
    w, h = 94, 38
    c = R.Canvas(w, h, ss=4)
    X, Y = c.X, c.Y
    body = R.sd_round_rect(X, Y, 5, 4, w - 5, h - 5, 6)
    c.shadow(body, 2.5, offset=(0, 1.5), alpha=0.7)
    t = np.clip((Y - 4) / (h - 9), 0, 1)
    s = 0.86 - 0.26 * t + 0.08 * np.exp(-((t - 0.25) / 0.15) ** 2)
    col = np.array([0.95, 0.96, 0.97], np.float32) * s[..., None]
    c.fill(c.cov(body), col)
    for gx in (22, 28, 66, 72):
        groove = R.sd_round_rect(X, Y, gx - 1.0, 10, gx + 1.0, h - 11, 1.0)
        c.fill(c.cov(groove), (0.3, 0.32, 0.35, 1), 0.5)
    light = R.bevel_light(body, 2.0, c.ss)
    c.fill(c.cov(body) * np.clip(light, 0, 1), (1, 1, 1, 1), 0.6)
    c.fill(c.cov(body) * np.clip(-light, 0, 1), (0, 0, 0, 1), 0.35)
    line = R.sd_round_rect(X, Y, 10, h / 2 - 1.6 - 0.5, w - 10, h / 2 + 1.6 - 0.5, 1.6)
    c.fill(c.cov(line), R.hex_colour("1e2226"))
    return c.result()
