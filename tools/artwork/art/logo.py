"""Product logo and application icon: two glowing vacuum tubes on a dark
copper-rimmed tile. Drawn at the requested size (not scaled down from a
master), so the small logo keeps crisp edges.
"""

import numpy as np

from . import raster as R


def _tube(c, cx, base_y, w, h, u, seed):
    """One tube, `w` wide and `h` tall from the tip to the bottom of the base."""
    X, Y = c.X, c.Y
    r = w / 2.0
    top = base_y - h
    glass_bottom = base_y - h * 0.16
    body = R.sd_round_rect(X, Y, cx - r, top + r * 0.55, cx + r, glass_bottom, r * 0.25)
    dome = np.maximum(R.sd_ellipse(X, Y, cx, top + r * 1.02, r, r), Y - (top + r * 1.02))
    tip = R.sd_round_rect(X, Y, cx - r * 0.1, top - r * 0.14, cx + r * 0.1, top + r * 0.2, r * 0.08)
    glass = R.union(body, dome, tip)
    inside = c.cov(glass)

    # Halo behind the glass.
    halo = R.blur(c.cov(glass), r * 0.9 * c.ss)
    c.add(halo, R.hex_colour("ff6a14"), 0.55)

    # Glass body: dark warm inside, lit from within.
    gx = np.clip((X - cx) / r, -1, 1)
    inner = np.array(R.hex_colour("2a1309")[:3], np.float32) * (0.8 + 0.4 * (1 - gx * gx))[..., None]
    c.fill(inside, inner, 0.92)

    # Plate with a glowing slot and warm bloom.
    px0, px1 = cx - r * 0.58, cx + r * 0.58
    py0, py1 = top + h * 0.34, top + h * 0.68
    plate = R.sd_round_rect(X, Y, px0, py0, px1, py1, r * 0.06)
    pshade = 0.22 + 0.2 * np.clip(1 - ((X - cx) / (r * 0.58) + 0.4) ** 2, 0, 1)
    c.fill(c.cov(plate), (np.array([0.95, 0.78, 0.62], np.float32) * pshade[..., None]))
    slot = R.sd_round_rect(X, Y, cx - r * 0.11, py0 + h * 0.03, cx + r * 0.11, py1 - h * 0.03, r * 0.08)
    bloom = R.blur(c.cov(slot), r * 0.45 * c.ss)
    c.add(np.clip(bloom * 1.6, 0, 1) * inside, R.hex_colour("ff7d1e"), 0.9)
    wide = R.blur(c.cov(slot), r * 1.1 * c.ss)
    c.fill(np.clip(wide * 2.5, 0, 1) * inside, R.hex_colour("ff6a14"), 0.35)
    c.fill(c.cov(slot), R.hex_colour("ff8c2a"))
    core = R.sd_segment(X, Y, cx, py0 + h * 0.05, cx, py1 - h * 0.05, max(r * 0.035, 0.45 / u))
    c.fill(c.cov(core), R.hex_colour("fff1c9"))
    # Mica discs.
    for my in (py0 - h * 0.045, py1 + h * 0.045):
        mica = R.sd_round_rect(X, Y, cx - r * 0.86, my - h * 0.012, cx + r * 0.86, my + h * 0.012, h * 0.01)
        c.fill(c.cov(mica), (1.0, 0.75, 0.5, 1), 0.6)
    # Getter mirror on the dome.
    getter = np.maximum(R.sd_ellipse(X, Y, cx, top + r * 0.95, r * 0.92, r * 0.72), Y - (top + r * 0.9))
    gshade = 0.22 + 0.55 * np.exp(-((gx + 0.35) / 0.25) ** 2)
    fade = np.clip((top + r * 0.9 - Y) / (r * 0.35), 0, 1)
    c.fill(c.cov(getter) * inside * fade, np.array([0.86, 0.84, 0.84], np.float32) * gshade[..., None], 0.8)

    # Glass highlights and rim.
    hl = np.exp(-((gx + 0.6) / 0.09) ** 2) * R.smoothstep(top + r * 0.5, top + r * 1.3, Y) * R.smoothstep(glass_bottom, glass_bottom - h * 0.15, Y)
    c.fill(inside * hl, (1, 1, 1, 1), 0.6)
    c.fill(inside * np.abs(gx) ** 6, (1, 0.85, 0.7, 1), 0.35)
    c.fill(c.cov(np.abs(glass + 0.5) - max(0.5, r * 0.02)), (1, 0.9, 0.8, 1), 0.45)

    # Base.
    base = R.sd_round_rect(X, Y, cx - r * 0.9, glass_bottom - h * 0.02, cx + r * 0.9, base_y, r * 0.12)
    bx = np.clip((X - cx) / (r * 0.9), -1, 1)
    c.fill(c.cov(base), np.array([0.9, 0.75, 0.62], np.float32) * (0.12 + 0.2 * np.clip(1 - (bx + 0.35) ** 2, 0, 1))[..., None])
    band = R.sd_round_rect(X, Y, cx - r * 0.9, glass_bottom + h * 0.03, cx + r * 0.9, glass_bottom + h * 0.05, 0)
    c.fill(c.cov(band), R.hex_colour("c98652"), 0.8)


def render(size):
    c = R.Canvas(size, size, ss=4)
    X, Y = c.X, c.Y
    u = size / 512.0
    tile = R.sd_round_rect(X, Y, 16 * u, 16 * u, size - 16 * u, size - 16 * u, 104 * u)
    c.shadow(tile, 9 * u, offset=(0, 6 * u), alpha=0.55)
    # Copper rim.
    ang = R.angle_field(X, Y, size / 2, size / 2)
    rim_s = 0.5 + 0.3 * np.cos(2 * (ang + 0.7))
    dark = np.array(R.hex_colour("6a3114")[:3], np.float32)
    light = np.array(R.hex_colour("ffc99c")[:3], np.float32)
    c.fill(c.cov(tile), dark + (light - dark) * np.clip(rim_s, 0, 1)[..., None])
    inner = R.sd_round_rect(X, Y, 30 * u, 30 * u, size - 30 * u, size - 30 * u, 90 * u)
    t = np.clip(Y / size, 0, 1)[..., None]
    bg = np.array(R.hex_colour("2e1a10")[:3]) * (1 - t) + np.array(R.hex_colour("0c0705")[:3]) * t
    c.fill(c.cov(inner), bg)
    glow = np.exp(-(((X - size / 2) / (170 * u)) ** 2) - (((Y - size * 0.5) / (150 * u)) ** 2))
    c.add(glow * c.cov(inner), R.hex_colour("ff6a14"), 0.32)
    # Inner shadow under the rim.
    sh = R.blur(R.shift(c.cov(-inner), 0, int(6 * u * c.ss)), 8 * u * c.ss)
    c.fill(c.cov(inner) * sh, (0, 0, 0, 1), 0.7)

    base_y = size * 0.80
    for cx in (size * 0.355, size * 0.645):
        _tube(c, cx, base_y, 118 * u, 318 * u, u, 1)
    # Copper deck line under the tubes.
    deck = R.sd_round_rect(X, Y, 70 * u, base_y - 2 * u, size - 70 * u, base_y + 14 * u, 7 * u)
    c.fill(c.cov(deck), np.array(R.hex_colour("d08a56")[:3]) * (1.1 - 0.5 * np.clip((Y - base_y) / (16 * u), 0, 1))[..., None])
    c.fill(c.cov(np.abs(Y - base_y) - max(0.6, u)) * c.cov(deck), (1, 0.92, 0.8, 1), 0.6)
    return c.result()
