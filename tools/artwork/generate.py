#!/usr/bin/python3
"""Draw the product's PNG artwork into resources/.

Developer tool, not part of the build: it needs python3-numpy and python3-pil
(Debian packages) and the Roboto fonts of fonts-roboto-unhinted. The files it
writes are committed, so building the plug-in needs none of these.

Every picture is drawn from code with fixed seeds and encoded by our own PNG
writer (no timestamps, fixed chunk order), so running it twice with the same
library versions gives the same bytes.

    tools/artwork/generate.py                 # all images
    tools/artwork/generate.py --only 6 64013  # some ids or data symbols
"""

import argparse
import json
import multiprocessing
import sys
from pathlib import Path

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent))

from art import banners, knobs, logo, panel, small  # noqa: E402
from art import png  # noqa: E402
from art import raster as R  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
RESOURCES = ROOT / "resources"
MANIFEST = RESOURCES / "resources.json"


# ---------------------------------------------------------------- encoders

def rgba_png(img, seed, texts=()):
    return png.encode(R.to_uint8(img, dither_seed=seed), png.COLOUR_RGBA, texts=texts)


def rgb_png(img, seed):
    return png.encode(R.to_uint8(img[..., :3], dither_seed=seed), png.COLOUR_RGB)


def palette_png_from_rgba(img8):
    """Quantise an RGBA picture to 256 colours with per-entry alpha (tRNS)."""
    q = Image.fromarray(img8, "RGBA").quantize(256, method=Image.Quantize.FASTOCTREE)
    entries = q.getpalette(rawmode="RGBA")
    indices = np.asarray(q, np.uint8)
    count = int(indices.max()) + 1
    pal = [tuple(entries[4 * i:4 * i + 3]) for i in range(count)]
    alpha = [entries[4 * i + 3] for i in range(count)]
    return png.encode(indices, png.COLOUR_PALETTE, palette=pal, alpha=alpha)


def palette_png_opaque_with_cutout(img, seed):
    """255 dithered colours for the opaque part, index 255 fully transparent."""
    img8 = R.to_uint8(img, dither_seed=seed)
    rgb = Image.fromarray(np.ascontiguousarray(img8[..., :3]), "RGB")
    pal_img = rgb.quantize(255, method=Image.Quantize.MEDIANCUT)
    q = rgb.quantize(palette=pal_img, dither=Image.Dither.FLOYDSTEINBERG)
    indices = np.asarray(q, np.uint8).copy()
    indices[img8[..., 3] < 128] = 255
    entries = pal_img.getpalette()[:255 * 3]
    pal = [tuple(entries[3 * i:3 * i + 3]) for i in range(255)] + [(0, 0, 0)]
    alpha = [255] * 255 + [0]
    return png.encode(indices, png.COLOUR_PALETTE, palette=pal, alpha=alpha)


# ---------------------------------------------------------------- pictures

def _knob_frame(args):
    style_name, index = args
    style = knobs.SMALL if style_name == "small" else knobs.LARGE
    return knobs.render_frame(style, index)


def knob_strip(style_name, pool):
    frames = pool.map(_knob_frame, [(style_name, i) for i in range(knobs.FRAMES)])
    strip = np.concatenate(frames, axis=0)
    n = frames[0].shape[0]
    texts = (("frame_w=%d" % n, ""), ("frame_h=%d" % n, ""))
    return png.encode(R.to_uint8(strip), png.COLOUR_RGBA, texts=texts)


def glow_png():
    t = panel.glow_intensity()
    rng = np.random.default_rng(3)
    dither = rng.random(t.shape, dtype=np.float32) - 0.5
    idx = np.clip(np.rint(t * 255.0 + dither * (t > 0.004)), 0, 255).astype(np.uint8)
    pal, alpha = panel.glow_palette()
    return png.encode(idx, png.COLOUR_PALETTE, palette=pal, alpha=alpha)


def decode(data):
    import io
    return np.asarray(Image.open(io.BytesIO(data)).convert("RGBA"), np.float32) / 255.0


def over(dst, src, x=0, y=0, opacity=1.0):
    h, w = src.shape[:2]
    region = dst[y:y + h, x:x + w]
    a = src[..., 3:4] * opacity
    region[..., :3] = src[..., :3] * a + region[..., :3] * (1 - a)
    region[..., 3:4] = a + region[..., 3:4] * (1 - a)


def product_card(layers):
    """626 x 362 RGB: the lit panel on a dark stage with the product name."""
    face = decode(layers[7])
    window = decode(layers[4])
    over(window, decode(layers[3]), opacity=0.85)
    over(window, decode(layers[2]))
    over(face, window, panel.WINDOW_X, panel.WINDOW_Y)
    # Knobs and their value read-outs as the editor shows them.
    canvas = R.Canvas(face.shape[1], face.shape[0], ss=1)
    canvas.draw_image(face, 0, 0)
    for (caption, cx, cy, wr, vx, vw), value, text in zip(panel.KNOBS, (0.62, 0.48, 0.35, 0.7), ("62", "48", "35", "-1.2 dB")):
        base = knobs.LARGE if caption == "LEVEL" else knobs.SMALL
        size = int(round(wr / 0.477))
        style = knobs.KnobStyle(size, base.cap_ratio, base.skirt_ratio, base.ridges, base.seed)
        frame = knobs.render_frame(style, int(round(value * (knobs.FRAMES - 1))), ss=2)
        canvas.draw_image(frame, int(round(cx - size / 2)), int(round(cy - size / 2)))
        canvas.fill(R.text_mask(canvas, text, "Regular", 40, vx, (panel.VALUE_BOX_Y0 + panel.VALUE_BOX_Y1) / 2), R.hex_colour("3eb5f1"))
    face = canvas.result()
    small_w = 588
    small_h = int(round(face.shape[0] * small_w / face.shape[1]))
    shrunk = Image.fromarray(R.to_uint8(face), "RGBA").resize((small_w, small_h), Image.LANCZOS)
    shrunk = np.asarray(shrunk, np.float32) / 255.0

    W, H = 626, 362
    c = R.Canvas(W, H, ss=2)
    X, Y = c.X, c.Y
    t = np.clip(Y / H, 0, 1)[..., None]
    bg = np.array(R.hex_colour("1d1410")[:3]) * (1 - t) + np.array(R.hex_colour("07090c")[:3]) * t
    c.fill(1.0, np.broadcast_to(bg, c.shape + (3,)).copy())
    c.add(np.exp(-(((X - W / 2) / 260.0) ** 2) - (((Y - 170) / 110.0) ** 2)), R.hex_colour("ff7a2a"), 0.18)
    c.fill(R.text_mask(c, "COPPERHAZE", "Black", 44, W / 2, 52, tracking=6), R.hex_colour("e9a271"))
    c.fill(R.text_mask(c, "STEREO TUBE SATURATION", "Medium", 15, W / 2, 88, tracking=6), R.hex_colour("c9b7a8"))
    panel_y = 112
    x0 = (W - small_w) // 2
    d = R.sd_round_rect(X, Y, x0, panel_y, x0 + small_w, panel_y + small_h, 7)
    c.shadow(d, 10, offset=(0, 8), alpha=0.75)
    c.draw_image(shrunk, x0, panel_y)
    # Faint floor reflection of the panel.
    refl = shrunk[::-1][:60].copy()
    refl[..., 3] *= np.linspace(0.22, 0.0, 60, dtype=np.float32)[:, None]
    c.draw_image(refl, x0, panel_y + small_h + 2)
    c.fill(R.text_mask(c, "Warm harmonics  \u00b7  Drive  \u00b7  Extra heat", "Regular", 16, W / 2, 322), R.hex_colour("d8c8ba"))
    c.fill(R.text_mask(c, "VERKANO", "Bold", 12, W / 2, 346, tracking=5), R.hex_colour("8f7a6a"))
    return rgb_png(c.result(), 8)


def fader_png(kind):
    if kind == "bar_h":
        return png.encode(R.to_uint8(small.bar_horizontal()), png.COLOUR_RGB)
    if kind == "bar_v":
        return png.encode(R.to_uint8(small.bar_vertical()), png.COLOUR_RGB)
    if kind == "thumb_h":
        return rgba_png(small.thumb_horizontal(), 61)
    return rgba_png(small.thumb_vertical(), 62)


# ---------------------------------------------------------------- driver

def build(selection, pool):
    made = {}

    def want(key):
        return selection is None or str(key) in selection

    layers = {}
    need_card = want(8)
    if want(7) or need_card:
        layers[7] = rgba_png(panel.panel_face(), 7)
    if want(4) or need_card:
        layers[4] = palette_png_opaque_with_cutout(panel.tubes_unlit(), 4)
    if want(3) or need_card:
        layers[3] = glow_png()
    if want(2) or need_card:
        layers[2] = rgba_png(panel.grille(), 2)
    for key in (2, 3, 4, 7):
        if want(key):
            made[key] = layers[key]
    if need_card:
        made[8] = product_card(layers)
    if want(1):
        made[1] = knob_strip("large", pool)
    if want(6):
        made[6] = knob_strip("small", pool)
    if want(5):
        made[5] = rgba_png(logo.render(128), 5)
    if want(9):
        made[9] = rgba_png(logo.render(512), 9)
    if want(64013) or want(64033):
        sw = small.switch_image()
        if want(64013):
            made[64013] = rgba_png(sw, 13)
        if want(64033):
            made[64033] = palette_png_from_rgba(R.to_uint8(sw))
    for rid in banners.BANNERS:
        if want(rid):
            made[rid] = rgb_png(banners.render(rid), rid)
    for symbol, kind in (("levelBarHorzPng", "bar_h"), ("levelBarVertPng", "bar_v"),
                         ("levelThumbHorzPng", "thumb_h"), ("levelThumbVertPng", "thumb_v")):
        if want(symbol):
            made[symbol] = fader_png(kind)
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--only", nargs="*", help="resource ids or data symbols to draw")
    parser.add_argument("--out", default=str(RESOURCES), help="resources folder to write into")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    args = parser.parse_args()

    manifest = json.loads(MANIFEST.read_text())
    targets = {str(e["id"]): e["file"] for e in manifest["resources"] if e["file"].endswith(".png")}
    targets.update({e["symbol"]: e["file"] for e in manifest["data"] if e["file"].endswith(".png")})
    selection = set(args.only) if args.only else None
    if selection:
        unknown = selection - set(targets)
        if unknown:
            parser.error("not a PNG of the manifest: " + ", ".join(sorted(unknown)))

    with multiprocessing.Pool(args.jobs) as pool:
        made = build(selection, pool)
    out = Path(args.out)
    missing = [k for k in (selection or targets) if k not in {str(m) for m in made}]
    if missing:
        sys.exit("no drawing for: " + ", ".join(sorted(missing)))
    for key, data in sorted(made.items(), key=lambda kv: str(kv[0])):
        path = out / targets[str(key)]
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print("%-20s %8d bytes  %s" % (key, len(data), targets[str(key)]))


if __name__ == "__main__":
    main()
