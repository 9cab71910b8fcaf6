"""Five 728 x 90 maker banners for the promotion bar. They advertise the
maker in general terms and name no product."""

import math

import numpy as np

from . import raster as R

W, H = 728, 90

BANNERS = {
    64038: dict(title="Discover more Verkano tools",
                line="See the full collection of sound tools on our website.",
                theme="copper"),
    64037: dict(title="Made for musicians",
                line="Lightweight effects for VST3 hosts and standalone use.",
                theme="teal"),
    64034: dict(title="Shape your sound with warmth",
                line="Analog-inspired saturation and tone tools by Verkano.",
                theme="ember"),
    64036: dict(title="Hear every detail",
                line="Clear level meters and spectrum analysis built in.",
                theme="blue"),
    64035: dict(title="Presets for every mix",
                line="Compare A/B, undo freely and keep your own sounds.",
                theme="violet"),
}

THEMES = {
    "copper": ("1b100b", "5a2c14", "ffb27a", "ffd9bd"),
    "teal": ("08171a", "0f4a4f", "5fe0d0", "c8f3ee"),
    "ember": ("1a0805", "6b1d08", "ff8a3a", "ffd2b0"),
    "blue": ("0a1220", "173a63", "6ab2f2", "cfe4fb"),
    "violet": ("120c1e", "3e2466", "b890ff", "e4d8ff"),
}


def _emblem(c, cx, cy, r):
    """Verkano mark: a copper ring around a bold V."""
    X, Y = c.X, c.Y
    disc = R.sd_circle(X, Y, cx, cy, r)
    c.shadow(disc, 3, offset=(0, 2), alpha=0.6)
    ang = R.angle_field(X, Y, cx, cy)
    s = np.clip(0.5 + 0.3 * np.cos(2 * (ang + 0.6)), 0, 1)[..., None]
    lo = np.array(R.hex_colour("7a3a18")[:3], np.float32)
    hi = np.array(R.hex_colour("ffcfa6")[:3], np.float32)
    c.fill(c.cov(disc), lo + (hi - lo) * s)
    c.fill(c.cov(R.sd_circle(X, Y, cx, cy, r - 3.5)), R.hex_colour("140c08"))
    k = r / 30.0
    v = R.union(R.sd_segment(X, Y, cx - 12 * k, cy - 11 * k, cx, cy + 12 * k, 4.2 * k),
                R.sd_segment(X, Y, cx + 12 * k, cy - 11 * k, cx, cy + 12 * k, 4.2 * k))
    v = np.maximum(v, -(Y - (cy - 12 * k)))  # flat tops
    t = np.clip((Y - (cy - 12 * k)) / (24 * k), 0, 1)[..., None]
    c.fill(c.cov(v), np.array(R.hex_colour("ffd0a4")[:3]) * (1 - t) + np.array(R.hex_colour("d9773a")[:3]) * t)


def _decoration(c, theme, accent):
    X, Y = c.X, c.Y
    a = np.array(accent[:3], np.float32)
    if theme == "copper":
        for i in range(9):
            d = np.abs(np.hypot(X - 640, Y - 150) - (60 + i * 26)) - 0.8
            c.fill(c.cov(d), accent, 0.10)
    elif theme == "teal":
        for i in range(5):
            phase = i * 0.7
            yy = 45 + 22 * np.sin(X / 38.0 + phase) * np.exp(-((X - 560) / 260.0) ** 2) * (0.5 + i * 0.15)
            d = np.abs(Y - yy) - 0.9
            c.fill(c.cov(d) * np.clip((X - 300) / 200, 0, 1), accent, 0.16)
    elif theme == "ember":
        rng = np.random.default_rng(7)
        for _ in range(26):
            x = 300 + rng.random() * 420
            y = rng.random() * H
            r = 1 + rng.random() * 3.5
            d = R.sd_circle(X, Y, x, y, r)
            c.fill(R.blur(c.cov(d), 2.0 * c.ss), accent, 0.55)
        glow = np.exp(-(((X - 620) / 200.0) ** 2) - (((Y - 90) / 70.0) ** 2))
        c.add(glow, accent, 0.22)
    elif theme == "blue":
        rng = np.random.default_rng(5)
        n = 33
        for i in range(n):
            x0 = 470 + i * 7.8
            level = 0.25 + 0.7 * abs(math.sin(i * 0.37) * math.cos(i * 0.11)) * (0.6 + 0.4 * rng.random())
            d = R.sd_round_rect(X, Y, x0, H - 8 - level * 64, x0 + 5.5, H - 8, 1.5)
            c.fill(c.cov(d), accent, 0.16 + 0.14 * level)
    elif theme == "violet":
        gx = (X % 18) - 9
        gy = (Y % 18) - 9
        dots = c.cov(np.hypot(gx, gy) - 1.4)
        fade = np.clip((X - 320) / 260, 0, 1) * np.exp(-((Y - 45) / 60.0) ** 2)
        c.fill(dots * fade, accent, 0.35)


def render(resource_id):
    spec = BANNERS[resource_id]
    dark, mid, accent_hex, light_hex = THEMES[spec["theme"]]
    accent = R.hex_colour(accent_hex)
    light = R.hex_colour(light_hex)
    c = R.Canvas(W, H, ss=3)
    X, Y = c.X, c.Y
    t = np.clip(X / W, 0, 1)
    a = np.array(R.hex_colour(dark)[:3], np.float32)
    b = np.array(R.hex_colour(mid)[:3], np.float32)
    col = a + (b - a) * (t ** 1.4)[..., None]
    col = col * (1.0 - 0.25 * np.clip(Y / H, 0, 1))[..., None]
    c.fill(1.0, np.broadcast_to(col, c.shape + (3,)).copy())
    _decoration(c, spec["theme"], accent)
    # Thin accent line along the bottom.
    c.fill(c.cov(np.abs(Y - (H - 1.5)) - 1.5), accent, 0.8)

    _emblem(c, 45, 45, 30)
    c.fill(R.text_mask(c, spec["title"], "Bold", 31, 92, 33, anchor="lm"), (1, 1, 1, 1))
    c.fill(R.text_mask(c, spec["line"], "Regular", 17, 93, 64, anchor="lm"), light, 0.95)

    # Call-to-action pill, kept clear of the dismiss button's corner.
    px0, px1, py0, py1 = 566, 684, 29, 61
    pill = R.sd_round_rect(X, Y, px0, py0, px1, py1, 16)
    c.shadow(pill, 3, offset=(0, 2), alpha=0.5)
    c.fill(c.cov(pill), accent)
    c.fill(c.cov(pill) * np.clip(1 - (Y - py0) / (py1 - py0) * 1.6, 0, 1), (1, 1, 1, 1), 0.25)
    c.fill(R.text_mask(c, "Learn more", "Bold", 16, (px0 + px1) / 2, (py0 + py1) / 2), R.hex_colour(dark))
    img = c.result()
    return img[..., :3]
