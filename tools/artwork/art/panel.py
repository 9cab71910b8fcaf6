"""Copperhaze control panel: the face (resource 7) and the three tube-window
layers drawn over its middle field: unlit tubes (4), their glow (3) and the
grille in front (2). All three layers share one geometry, so they stay
registered pixel for pixel.
"""

import math

import numpy as np

from . import raster as R

PANEL_W, PANEL_H = 2179, 576
WINDOW_X, WINDOW_Y = 692, 8
WINDOW_W, WINDOW_H = 819, 563

# Knob placement in panel pixels, derived from the control layout (fractions of
# the panel, frames drawn 23 or 25 frame pixels above their fitted position).
KNOBS = [
    # caption, centre x, centre y, well radius, value box centre x, value box width
    ("WARMTH", 227.4, 326.5, 64.4, 226.6, 144),
    ("DRIVE", 517.6, 326.5, 64.4, 518.5, 144),
    ("EXTRA HEAT", 1654.6, 326.5, 64.4, 1655.3, 144),
    ("LEVEL", 1940.3, 295.0, 94.2, 1940.3, 176),
]
VALUE_BOX_Y0, VALUE_BOX_Y1 = 438, 502
CAPTION_Y = 531

LEFT_PLATE = (18, 18, 674, 558)
RIGHT_PLATE = (1529, 18, 2161, 558)

COPPER_TOP = np.array(R.hex_colour("d29262")[:3], np.float32)
COPPER_BOTTOM = np.array(R.hex_colour("8c4a26")[:3], np.float32)
INK = R.hex_colour("2a1307")


def _vgrad(c, y0, y1, top, bottom):
    t = np.clip((c.Y - y0) / (y1 - y0), 0, 1)[..., None]
    return top + (bottom - top) * t


def engrave(c, mask, ink=INK, highlight=(1.0, 0.86, 0.70, 1.0), hl_alpha=0.45, depth=1.5):
    ss = c.ss
    c.fill(R.shift(mask, 0, int(round(depth * ss))), highlight, hl_alpha)
    c.fill(R.shift(mask, 0, -int(round(0.6 * ss))), (0, 0, 0, 1), 0.25)
    c.fill(mask, ink)


def screw(c, x, y, r, seed):
    X, Y = c.X, c.Y
    d = R.sd_circle(X, Y, x, y, r)
    c.shadow(d, r * 0.25, offset=(0, r * 0.2), alpha=0.7)
    ang = R.angle_field(X, Y, x, y)
    s = 0.55 + 0.25 * np.cos(2 * (ang + 0.6)) + 0.15 * np.clip(-(Y - y) / r, -1, 1)
    dark = np.array(R.hex_colour("4a4440")[:3], np.float32)
    light = np.array(R.hex_colour("d8d2cc")[:3], np.float32)
    col = dark + (light - dark) * np.clip(s, 0, 1)[..., None]
    c.fill(c.cov(d), col)
    a = math.radians(25 + seed * 47)
    dx, dy = math.cos(a) * r * 0.72, math.sin(a) * r * 0.72
    slot = R.sd_segment(X, Y, x - dx, y - dy, x + dx, y + dy, r * 0.14)
    c.fill(c.cov(R.shift(slot, 0, 0)), (0.12, 0.1, 0.09, 1), 0.9)
    c.fill(c.cov(np.abs(d + r * 0.08) - r * 0.08) * np.clip((Y - y) / r, 0, 1), (0, 0, 0, 1), 0.5)


def copper_plate(c, rect, seed, radius=20):
    X, Y = c.X, c.Y
    x0, y0, x1, y1 = rect
    d = R.sd_round_rect(X, Y, x0, y0, x1, y1, radius)
    # Seat the plate into the body: dark gap and a soft shadow.
    c.fill(c.cov(d - 3.0), (0.02, 0.01, 0.0, 1), 0.8)
    col = _vgrad(c, y0, y1, COPPER_TOP, COPPER_BOTTOM)
    # Brushed grain, subtle colour drift and a broad sheen from the upper left.
    grain = R.brushed(c.shape, seed, streak=90.0 * c.ss)
    drift = R.value_noise(c.shape, 180 * c.ss, seed + 1) - 0.5
    sheen = np.exp(-(((X - (x0 + (x1 - x0) * 0.35)) / ((x1 - x0) * 0.55)) ** 2)
                   - (((Y - y0) / ((y1 - y0) * 0.9)) ** 2))
    k = (1.0 + 0.032 * grain + 0.10 * drift + 0.16 * sheen)[..., None]
    col = col * k
    c.fill(c.cov(d), np.clip(col, 0, 1))
    # Edge bevel.
    light = R.bevel_light(d, 4.0, c.ss)
    c.fill(c.cov(d) * np.clip(light, 0, 1), (1.0, 0.9, 0.8, 1), 0.55)
    c.fill(c.cov(d) * np.clip(-light, 0, 1), (0.15, 0.05, 0.0, 1), 0.55)
    return d


def knob_well_seat(c, cx, cy, r):
    """A turned recess in the plate that the knob's well sits in."""
    X, Y = c.X, c.Y
    d = R.sd_circle(X, Y, cx, cy, r + 9.0)
    ang = R.angle_field(X, Y, cx, cy)
    # Spun ring around the knob, lit from above.
    rr = np.hypot(X - cx, Y - cy)
    spin = 0.5 + 0.22 * np.cos(2 * (ang + 0.5)) + 0.04 * np.sin(rr * 1.7)
    ring = np.clip(spin, 0, 1)[..., None]
    dark = np.array(R.hex_colour("6a3418")[:3], np.float32)
    light = np.array(R.hex_colour("f4c096")[:3], np.float32)
    c.fill(c.cov(d), dark + (light - dark) * ring, 0.85)
    light_term = R.bevel_light(d, 3.0, c.ss)
    c.fill(c.cov(d) * np.clip(-light_term, 0, 1), (0.1, 0.03, 0.0, 1), 0.6)
    c.fill(c.cov(d) * np.clip(light_term, 0, 1), (1, 0.93, 0.85, 1), 0.5)
    # Dark seat under the knob's own well picture.
    c.fill(c.cov(R.sd_circle(X, Y, cx, cy, r + 1.5)), R.hex_colour("0c0806"))


def value_window(c, cx, width):
    X, Y = c.X, c.Y
    x0, x1 = cx - width / 2.0, cx + width / 2.0
    y0, y1 = VALUE_BOX_Y0, VALUE_BOX_Y1
    outer = R.sd_round_rect(X, Y, x0 - 5, y0 - 5, x1 + 5, y1 + 5, 14)
    light_term = R.bevel_light(outer, 4.0, c.ss)
    c.fill(c.cov(outer), R.hex_colour("3b1d0d"), 0.6)
    c.fill(c.cov(outer) * np.clip(-light_term, 0, 1), (0.05, 0.0, 0.0, 1), 0.6)
    c.fill(c.cov(outer) * np.clip(light_term, 0, 1), (1, 0.9, 0.8, 1), 0.5)
    d = R.sd_round_rect(X, Y, x0, y0, x1, y1, 10)
    col = _vgrad(c, y0, y1, np.array(R.hex_colour("05070a")[:3]), np.array(R.hex_colour("0d1319")[:3]))
    c.fill(c.cov(d), col)
    # Inner shadow from the top edge and a faint glass sheen.
    inner = R.blur(R.shift(c.cov(-d + 0.0), 0, -int(5 * c.ss)), 4 * c.ss)
    c.fill(c.cov(d) * np.clip(1.0 - inner, 0, 1), (0, 0, 0, 1), 0.8)
    sheen = c.cov(d) * np.clip(1.0 - (Y - y0) / (y1 - y0) * 2.2, 0, 1) * 0.07
    c.fill(sheen, (0.6, 0.8, 1.0, 1))


def panel_face():
    c = R.Canvas(PANEL_W, PANEL_H, ss=2)
    X, Y = c.X, c.Y
    body = R.sd_round_rect(X, Y, 0, 0, PANEL_W, PANEL_H, 26)
    col = _vgrad(c, 0, PANEL_H, np.array(R.hex_colour("2a211c")[:3]), np.array(R.hex_colour("120e0c")[:3]))
    tex = R.value_noise(c.shape, 5 * c.ss, 3) - 0.5
    col = col * (1.0 + 0.10 * tex)[..., None]
    c.fill(c.cov(body), np.clip(col, 0, 1))
    light = R.bevel_light(body, 5.0, c.ss)
    c.fill(c.cov(body) * np.clip(light, 0, 1), (1, 0.9, 0.8, 1), 0.35)
    c.fill(c.cov(body) * np.clip(-light, 0, 1), (0, 0, 0, 1), 0.6)

    # Middle field: a deep recess that the tube pictures cover.
    wx0, wy0 = WINDOW_X, WINDOW_Y
    wx1, wy1 = WINDOW_X + WINDOW_W, WINDOW_Y + WINDOW_H
    field = R.sd_round_rect(X, Y, wx0 + 2, wy0 + 2, wx1 - 2, wy1 - 2, 24)
    c.fill(c.cov(field), R.hex_colour("070504"))

    for rect, seed in ((LEFT_PLATE, 21), (RIGHT_PLATE, 22)):
        copper_plate(c, rect, seed)
        x0, y0, x1, y1 = rect
        for i, (sx, sy) in enumerate(((x0 + 17, y0 + 17), (x1 - 17, y0 + 17), (x0 + 17, y1 - 17), (x1 - 17, y1 - 17))):
            screw(c, sx, sy, 8.5, seed * 4 + i)

    # Title and maker, engraved into the plates.
    lx = (LEFT_PLATE[0] + LEFT_PLATE[2]) / 2.0
    engrave(c, R.text_mask(c, "COPPERHAZE", "Black", 82, lx, 86, tracking=7), depth=2.0)
    sub = R.text_mask(c, "STEREO TUBE SATURATION", "Medium", 24, lx, 150, tracking=7.5)
    engrave(c, sub, hl_alpha=0.35)
    half = R.text_width("STEREO TUBE SATURATION", "Medium", 24, 7.5) / 2.0 + 22
    for sgn in (-1, 1):
        xa = lx + sgn * half
        xb = lx + sgn * 300
        line = R.sd_segment(X, Y, min(xa, xb), 150, max(xa, xb), 150, 1.3)
        engrave(c, c.cov(line), hl_alpha=0.3)

    rx = 1692.0
    engrave(c, R.text_mask(c, "VERKANO", "Black", 42, rx, 84, tracking=10), depth=1.6)
    engrave(c, R.text_mask(c, "AUDIO WORKSHOP", "Medium", 17, rx, 124, tracking=7.0), hl_alpha=0.35)

    for caption, kx, ky, wr, vx, vw in KNOBS:
        knob_well_seat(c, kx, ky, wr)
        value_window(c, vx, vw)
        engrave(c, R.text_mask(c, caption, "Condensed-Bold", 29, vx, CAPTION_Y, tracking=3.0), hl_alpha=0.4)

    # Small engraved min/max marks beside each knob scale.
    for caption, kx, ky, wr, vx, vw in KNOBS:
        for sgn, label in ((-1, "MIN"), (1, "MAX")):
            a = math.radians(sgn * 135.0)
            rr = wr + 24.0
            tx = kx + rr * math.sin(a) + sgn * 6.0
            ty = ky - rr * math.cos(a) + 8.0
            engrave(c, R.text_mask(c, label, "Bold", 17, tx, ty, tracking=1.5), hl_alpha=0.3, depth=1.0)
    return c.result()


# ---------------------------------------------------------------- tube window

TUBE_CX = (262.0, 557.0)
GLASS_R = 82.0
GLASS_TOP = 78.0
GLASS_BOTTOM = 438.0
DECK_Y = 468.0
OPENING = (34.0, 34.0, WINDOW_W - 34.0, WINDOW_H - 34.0)
OPENING_R = 20.0
OUTER_R = 26.0
# Rods flank the tubes rather than crossing their middles.
ROD_XS = (98.0, 164.0, 360.0, 409.5, 459.0, 655.0, 721.0)
ROD_W = 3.2


def _glass_sd(X, Y, cx):
    body = R.sd_round_rect(X, Y, cx - GLASS_R, GLASS_TOP + GLASS_R * 0.6, cx + GLASS_R, GLASS_BOTTOM, 16.0)
    dome = R.sd_ellipse(X, Y, cx, GLASS_TOP + GLASS_R * 0.95, GLASS_R, GLASS_R * 0.95)
    top = intersect_top(Y, GLASS_TOP + GLASS_R * 0.95)
    tip = R.sd_round_rect(X, Y, cx - 7, GLASS_TOP - 12, cx + 7, GLASS_TOP + 6, 6)
    return R.union(body, np.maximum(dome, top), tip)


def intersect_top(Y, y_cut):
    return Y - y_cut


def _plate_geometry(cx):
    return dict(x0=cx - 52, x1=cx + 52, y0=168.0, y1=352.0)


def tubes_unlit():
    c = R.Canvas(WINDOW_W, WINDOW_H, ss=2)
    X, Y = c.X, c.Y
    outer = R.sd_round_rect(X, Y, 0, 0, WINDOW_W, WINDOW_H, OUTER_R)

    # Back wall: dark, warm, with a perforated pattern.
    col = _vgrad(c, 0, WINDOW_H, np.array(R.hex_colour("1c1512")[:3]), np.array(R.hex_colour("0b0807")[:3]))
    period = 14.0
    hx = (X + (np.floor(Y / period) % 2) * period / 2) % period - period / 2
    hy = Y % period - period / 2
    holes = c.cov(np.hypot(hx, hy) - 3.2)
    col = col * (1.0 - 0.55 * holes)[..., None]
    vign = np.exp(-(((X - WINDOW_W / 2) / (WINDOW_W * 0.55)) ** 2) - (((Y - WINDOW_H * 0.45) / (WINDOW_H * 0.7)) ** 2))
    col = col * (0.55 + 0.6 * vign)[..., None]
    c.fill(c.cov(outer), np.clip(col, 0, 1))

    # Chassis deck with a brushed finish.
    deck = R.sd_round_rect(X, Y, -50, DECK_Y, WINDOW_W + 50, WINDOW_H + 50, 4)
    dcol = _vgrad(c, DECK_Y, WINDOW_H, np.array(R.hex_colour("8a8580")[:3]), np.array(R.hex_colour("2c2a28")[:3]))
    grain = R.brushed(c.shape, 41, streak=60.0 * c.ss)
    dcol = dcol * (1.0 + 0.06 * grain)[..., None]
    c.fill(c.cov(deck) * c.cov(outer), np.clip(dcol, 0, 1))
    c.fill(c.cov(np.abs(Y - DECK_Y - 1.0) - 1.0) * c.cov(outer), (1, 0.95, 0.9, 1), 0.5)

    for i, cx in enumerate(TUBE_CX):
        _draw_tube(c, cx, i)
    c.erase(1.0 - c.cov(outer))
    return c.result()


def _draw_tube(c, cx, index):
    X, Y = c.X, c.Y
    # Socket on the deck.
    sock = R.sd_ellipse(X, Y, cx, DECK_Y + 12, GLASS_R + 16, 16)
    c.shadow(sock, 6, offset=(0, 6), alpha=0.7)
    sc = _vgrad(c, DECK_Y - 4, DECK_Y + 28, np.array(R.hex_colour("e9e2d8")[:3]), np.array(R.hex_colour("6d6760")[:3]))
    c.fill(c.cov(sock), sc)
    c.fill(c.cov(R.sd_ellipse(X, Y, cx, DECK_Y + 8, GLASS_R + 4, 11)), R.hex_colour("1a1614"))

    # Bakelite base.
    base = R.sd_round_rect(X, Y, cx - GLASS_R + 6, GLASS_BOTTOM - 12, cx + GLASS_R - 6, DECK_Y + 10, 8)
    bx = np.clip((X - cx) / (GLASS_R - 6), -1, 1)
    bshade = 0.16 + 0.22 * np.clip(1 - (bx + 0.35) ** 2, 0, 1)
    bcol = np.array([0.9, 0.78, 0.68], np.float32) * bshade[..., None]
    c.fill(c.cov(base), bcol)
    c.fill(c.cov(np.abs(Y - (GLASS_BOTTOM + 8)) - 1.2) * c.cov(base), (1, 0.9, 0.8, 1), 0.25)

    glass = _glass_sd(X, Y, cx)
    inside = c.cov(glass)

    # Internal structure, seen through clear glass.
    p = _plate_geometry(cx)
    # Support rods.
    for ox in (-40, 40):
        rod = R.sd_segment(X, Y, cx + ox, 128, cx + ox, GLASS_BOTTOM - 20, 2.0)
        c.fill(c.cov(rod), R.hex_colour("8c8884"), 0.95)
    # Glass press (stem) with lead wires.
    stem = R.sd_polygon(X, Y, [(cx - 30, GLASS_BOTTOM - 8), (cx + 30, GLASS_BOTTOM - 8), (cx + 12, 380), (cx - 12, 380)])
    c.fill(c.cov(stem), (0.75, 0.8, 0.78, 1), 0.35)
    for ox in (-24, -12, 0, 12, 24):
        wire = R.sd_segment(X, Y, cx + ox * 0.5, 372, cx + ox, GLASS_BOTTOM - 6, 0.9)
        c.fill(c.cov(wire), R.hex_colour("a89a8a"), 0.9)
    # Plate: a dark grey box with pressed ribs and a centre slot.
    plate = R.sd_round_rect(X, Y, p["x0"], p["y0"], p["x1"], p["y1"], 3)
    c.shadow(plate, 4, offset=(3, 3), alpha=0.5)
    px = (X - cx) / 52.0
    ribs = 0.5 + 0.5 * np.cos(px * math.pi * 3.0)
    shade = 0.20 + 0.16 * np.clip(1 - (px + 0.4) ** 2, 0, 1) + 0.05 * ribs
    grainp = R.value_noise(c.shape, 3 * c.ss, 51 + index)
    pcol = np.array([0.92, 0.9, 0.88], np.float32) * (shade * (0.9 + 0.2 * grainp))[..., None]
    c.fill(c.cov(plate), pcol)
    slot = R.sd_round_rect(X, Y, cx - 6, p["y0"] + 16, cx + 6, p["y1"] - 16, 3)
    c.fill(c.cov(slot), R.hex_colour("0a0807"))
    # Heater wire inside the slot (dull when unlit).
    heater = R.sd_segment(X, Y, cx, p["y0"] + 20, cx, p["y1"] - 20, 1.3)
    c.fill(c.cov(heater), R.hex_colour("4a3a30"))
    # Plate flanges.
    for sgn in (-1, 1):
        fl = R.sd_round_rect(X, Y, cx + sgn * 52 - 3, p["y0"] - 4, cx + sgn * 52 + 3, p["y1"] + 4, 1.5)
        c.fill(c.cov(fl), R.hex_colour("6f6b68"))
    # Mica spacers.
    for my in (p["y0"] - 14, p["y1"] + 10):
        mica = R.sd_round_rect(X, Y, cx - GLASS_R + 8, my - 4, cx + GLASS_R - 8, my + 4, 3)
        c.fill(c.cov(mica) * inside, (0.82, 0.78, 0.68, 1), 0.55)
    # Getter flash: a silvery mirror on the dome.
    getter = R.sd_ellipse(X, Y, cx, GLASS_TOP + 34, GLASS_R * 0.92, 40)
    gv = np.clip((X - cx) / GLASS_R, -1, 1)
    gshade = 0.25 + 0.5 * np.exp(-((gv + 0.35) / 0.3) ** 2) + 0.2 * np.exp(-((gv - 0.45) / 0.2) ** 2)
    gcol = np.array([0.82, 0.84, 0.88], np.float32) * gshade[..., None]
    gmask = c.cov(getter) * inside * np.clip((GLASS_TOP + 62 - Y) / 20.0, 0, 1)
    c.fill(gmask, gcol, 0.92)
    ring = R.sd_ellipse(X, Y, cx, 122, 22, 6)
    c.fill(c.cov(np.abs(ring) - 1.6), R.hex_colour("9a9590"))

    # Glass: tinted edges, two vertical highlights, a rim at the outline.
    gx = np.clip((X - cx) / GLASS_R, -1, 1)
    edge = np.abs(gx) ** 6
    c.fill(inside * edge, (0.75, 0.8, 0.82, 1), 0.35)
    hl1 = np.exp(-((gx + 0.62) / 0.07) ** 2) * R.smoothstep(GLASS_TOP + 30, GLASS_TOP + 90, Y) * R.smoothstep(GLASS_BOTTOM, GLASS_BOTTOM - 60, Y)
    hl2 = np.exp(-((gx - 0.7) / 0.05) ** 2) * R.smoothstep(GLASS_TOP + 50, GLASS_TOP + 120, Y) * R.smoothstep(GLASS_BOTTOM, GLASS_BOTTOM - 90, Y)
    c.fill(inside * hl1, (1, 1, 1, 1), 0.55)
    c.fill(inside * hl2, (1, 1, 1, 1), 0.25)
    dome_hl = R.sd_ellipse(X, Y, cx - 30, GLASS_TOP + 40, 16, 26)
    c.fill(c.cov(dome_hl, soft=10.0) * inside, (1, 1, 1, 1), 0.35)
    c.fill(c.cov(np.abs(glass + 1.0) - 1.0), (0.85, 0.9, 0.92, 1), 0.35)


def glow_intensity():
    """Intensity in [0, 1] of the lit tubes' light, same geometry as the unlit layer."""
    c = R.Canvas(WINDOW_W, WINDOW_H, ss=1)
    X, Y = c.X, c.Y
    ss = c.ss
    out = np.zeros(c.shape, np.float32)
    for cx in TUBE_CX:
        p = _plate_geometry(cx)
        glass = _glass_sd(X, Y, cx)
        inside = c.cov(glass)
        slot = R.sd_round_rect(X, Y, cx - 6, p["y0"] + 16, cx + 6, p["y1"] - 16, 3)
        heater = R.sd_segment(X, Y, cx, p["y0"] + 20, cx, p["y1"] - 20, 1.6)
        core = np.clip(c.cov(heater, soft=1.5), 0, 1)
        slot_glow = c.cov(slot) * 0.75
        bloom = R.blur(c.cov(slot), 14 * ss) * 2.0
        plate_edge = R.blur(c.cov(R.sd_round_rect(X, Y, p["x0"], p["y0"], p["x1"], p["y1"], 3)), 10 * ss)
        halo = R.blur(inside, 46 * ss) * 0.46
        floor = np.exp(-(((X - cx) / (GLASS_R * 1.5)) ** 2) - (((Y - (DECK_Y + 12)) / 26.0) ** 2)) * 0.35
        top_glow = np.exp(-(((X - cx) / 30.0) ** 2) - (((Y - (p["y0"] - 14)) / 10.0) ** 2)) * 0.45
        # The plate itself stays darker than the light leaking around it.
        plate = c.cov(R.sd_round_rect(X, Y, p["x0"], p["y0"], p["x1"], p["y1"], 3))
        dim = 1.0 - 0.22 * plate * (1.0 - c.cov(slot))
        bloom = np.clip(bloom, 0, 0.7) * inside * dim
        in_glass = inside * (0.22 + 0.38 * plate_edge) * dim
        tube = np.maximum.reduce([core, slot_glow, bloom, in_glass, halo, floor, top_glow * inside])
        out = np.maximum(out, tube)
    outer = R.sd_round_rect(X, Y, 0, 0, WINDOW_W, WINDOW_H, OUTER_R)
    return np.clip(out * c.cov(outer), 0, 1)


def glow_palette():
    """256 entries from transparent deep red to opaque white-hot."""
    stops = [
        (0.00, R.hex_colour("7a1c04")),
        (0.30, R.hex_colour("c2420c")),
        (0.55, R.hex_colour("ff7a1c")),
        (0.80, R.hex_colour("ffa63e")),
        (1.00, R.hex_colour("ffd98a")),
    ]
    palette, alpha = [], []
    for i in range(256):
        t = i / 255.0
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t <= t1:
                u = (t - t0) / (t1 - t0)
                col = R.mix(c0, c1, u)
                break
        palette.append(tuple(int(round(v * 255)) for v in col[:3]))
        alpha.append(int(round(255 * min(1.0, (t * 1.6) ** 0.75))))
    return palette, alpha


def grille():
    c = R.Canvas(WINDOW_W, WINDOW_H, ss=2)
    X, Y = c.X, c.Y
    outer = R.sd_round_rect(X, Y, 0, 0, WINDOW_W, WINDOW_H, OUTER_R)
    ox0, oy0, ox1, oy1 = OPENING
    opening = R.sd_round_rect(X, Y, ox0, oy0, ox1, oy1, OPENING_R)
    frame = R.subtract(outer, opening)

    # Shadows cast into the window by the bezel and the rods.
    rods = None
    for rx in ROD_XS:
        d = R.sd_round_rect(X, Y, rx - ROD_W, oy0 - 10, rx + ROD_W, oy1 + 10, ROD_W)
        rods = d if rods is None else np.minimum(rods, d)
    inner_shadow = R.blur(R.shift(c.cov(frame), int(3 * c.ss), int(8 * c.ss)), 9 * c.ss)
    c.fill(inner_shadow * c.cov(opening), (0, 0, 0, 1), 0.85)
    rod_shadow = R.blur(R.shift(c.cov(rods), int(7 * c.ss), int(4 * c.ss)), 4 * c.ss)
    c.fill(rod_shadow * c.cov(opening), (0, 0, 0, 1), 0.45)

    # Round chrome rods.
    for rx in ROD_XS:
        d = R.sd_round_rect(X, Y, rx - ROD_W, oy0 - 10, rx + ROD_W, oy1 + 10, ROD_W)
        u = np.clip((X - rx) / ROD_W, -1, 1)
        s = 0.25 + 0.55 * np.exp(-((u + 0.35) / 0.35) ** 2) + 0.1 * (1 - u * u)
        rcol = np.array([0.95, 0.9, 0.86], np.float32) * s[..., None]
        c.fill(c.cov(d) * c.cov(outer), rcol)
    # Bezel: dark bronze with a brushed finish and bevels on both edges.
    col = _vgrad(c, 0, WINDOW_H, np.array(R.hex_colour("6a4a36")[:3]), np.array(R.hex_colour("2e1e15")[:3]))
    grain = R.brushed(c.shape, 61, streak=70.0 * c.ss)
    col = col * (1.0 + 0.05 * grain)[..., None]
    c.fill(c.cov(frame), np.clip(col, 0, 1))
    lo = R.bevel_light(outer, 5.0, c.ss)
    li = R.bevel_light(-opening, 7.0, c.ss)
    c.fill(c.cov(frame) * np.clip(lo, 0, 1), (1, 0.9, 0.8, 1), 0.45)
    c.fill(c.cov(frame) * np.clip(-lo, 0, 1), (0, 0, 0, 1), 0.5)
    c.fill(c.cov(frame) * np.clip(li, 0, 1), (1, 0.9, 0.8, 1), 0.5)
    c.fill(c.cov(frame) * np.clip(-li, 0, 1), (0, 0, 0, 1), 0.6)
    for sx, sy in ((17, 17), (WINDOW_W - 17, 17), (17, WINDOW_H - 17), (WINDOW_W - 17, WINDOW_H - 17)):
        screw(c, sx, sy, 8.0, int(sx + sy))

    c.erase(1.0 - c.cov(outer))
    return c.result()
