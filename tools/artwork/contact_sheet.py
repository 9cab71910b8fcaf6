#!/usr/bin/python3
"""Render a contact sheet of the committed artwork, laid out roughly as the
editor shows it (panel at 0.4 scale with knobs placed like the control
panel does, status-bar switch and faders, banners at promotion-bar size).

Developer tool (python3-pil; rsvg-convert for the icons when installed).

    tools/artwork/contact_sheet.py /tmp/artwork_sheet.png
"""

import io
import json
import math
import shutil
import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

ROOT = Path(__file__).resolve().parents[2]
RES = ROOT / "resources"
FONT = str(RES / "fonts" / "Roboto-Regular.ttf")
BOLD = str(RES / "fonts" / "Roboto-Bold.ttf")

# Knob placement of the Copperhaze panel: (strip id, x, y, w, h, offset y).
KNOBS = [
    (6, 0.0733945, 0.444478, 0.0619266, 0.413043, -23),
    (6, 0.206569, 0.444478, 0.0619266, 0.413043, -23),
    (6, 0.728358, 0.444478, 0.0619266, 0.413043, -23),
    (1, 0.845183, 0.343478, 0.0905963, 0.508696, -25),
]


def load(manifest, key):
    for e in manifest["resources"]:
        if str(e["id"]) == str(key):
            return Image.open(RES / e["file"])
    for e in manifest["data"]:
        if e["symbol"] == key:
            return Image.open(RES / e["file"])
    raise KeyError(key)


def frame(strip, index):
    n = strip.width
    return strip.crop((0, index * n, n, (index + 1) * n))


def panel_view(m, glow, values, bypass=False):
    face = load(m, 7).convert("RGBA")
    W, H = round(face.width * 0.4), round(face.height * 0.4)
    panel = face.resize((W, H), Image.LANCZOS)
    sx, sy = W / face.width, H / face.height
    tx, ty = 692 * sx, 8 * sy
    tw = round(tx + 819 * sx) - round(tx)
    th = round(ty + 563 * sy) - round(ty)
    tubes = load(m, 4).convert("RGBA").resize((tw, th), Image.LANCZOS)
    lit = load(m, 3).convert("RGBA").resize((tw, th), Image.LANCZOS)
    grille = load(m, 2).convert("RGBA").resize((tw, th), Image.LANCZOS)
    window = tubes.copy()
    if not bypass and glow > 0:
        a = lit.getchannel("A").point(lambda v: int(v * glow))
        lit.putalpha(a)
        window.alpha_composite(lit)
    window.alpha_composite(grille)
    panel.alpha_composite(window, (round(tx), round(ty)))
    draw = ImageDraw.Draw(panel)
    font = ImageFont.truetype(FONT, 16)
    for (rid, rx, ry, rw, rh, oy), value in zip(KNOBS, values):
        strip = load(m, rid).convert("RGBA")
        left, top = math.floor(W * rx), math.floor(H * ry)
        cw = math.ceil(W * rx + W * rw) - left
        ch = math.ceil(H * ry + H * rh) - top
        fw = strip.width
        s = min(cw / fw, ch / fw)
        size = fw * s
        fx = left + (cw - size) / 2
        fy = top + (ch - size) / 2 + oy * s
        idx = math.ceil(126 * value)
        img = frame(strip, idx).resize((round(size), round(size)), Image.LANCZOS)
        if bypass:
            img.putalpha(img.getchannel("A").point(lambda v: int(v * 0.999)))
        panel.alpha_composite(img, (round(fx), round(fy)))
        b = round(min(80, cw) * 0.75)
        text = "%d" % round(value * 100) if rid == 6 else "%+.1f dB" % (20 * math.log(max(value, 1e-5)) + 6)
        box = (left + (cw - b) / 2, top + ch - 20, left + (cw + b) / 2, top + ch)
        tw_ = draw.textlength(text, font=font)
        draw.text(((box[0] + box[2] - tw_) / 2, box[1] + 1), text, font=font, fill=(0x3E, 0xB5, 0xF1, 255))
    return panel


def status_bar(m, width=1024):
    bar = Image.new("RGBA", (width, 30), (0x17, 0x21, 0x2B, 255))
    d = ImageDraw.Draw(bar)
    bold = ImageFont.truetype(BOLD, 16)
    font = ImageFont.truetype(FONT, 16)
    bars = load(m, "levelBarHorzPng").convert("RGBA")
    thumb = load(m, "levelThumbHorzPng").convert("RGBA")
    for x0, label, colour, level in ((0, "INP", (0x3E, 0x82, 0xA6), 0.7), (814, "OUT", (0xFF, 0xCC, 0x02), 0.55)):
        lw = round(math.ceil(bold.getlength(label)) * 1.25)
        d.text((x0 + 2 + lw - 4 - bold.getlength(label), 6), label, font=bold, fill=colour)
        area = (x0 + lw, 0, x0 + 180, 30)
        tw = thumb.width * 30 / thumb.height
        ax0, ax1 = area[0] + tw / 2, area[2] - tw / 2
        for i, lv in enumerate((level, level * 0.9)):
            s = 24 / (3 * 0.25 + 2)
            y = 3 + s * 0.25 + i * (s * 1.25)
            bb = (round(ax0), round(y), round(ax1), round(y + s))
            d.rectangle(bb, fill=(0x25, 0x30, 0x3B))
            full = bars.resize((bb[2] - bb[0], bb[3] - bb[1]), Image.LANCZOS)
            lit = full.crop((0, 0, max(1, round((bb[2] - bb[0]) * lv)), full.height))
            bar.alpha_composite(lit, (bb[0], bb[1]))
        pos = ax0 + (ax1 - ax0) * 0.74
        bar.alpha_composite(thumb.resize((round(tw), 30), Image.LANCZOS), (round(pos - tw / 2), 0))
    sw = load(m, 64013).convert("RGBA")
    for x0, on in ((210, False), (420, True)):
        d.text((x0 + 2, 5), "Bypass:", font=font, fill=(0xFC, 0xFC, 0xFC, 0xBF))
        ta = round(math.ceil(font.getlength("Bypass:")) * 1.25)
        w = min(3 * math.ceil(font.getlength("Bypass:")) - ta, 60) - 4
        f = sw.crop((0, 64 if on else 0, 134, 128 if on else 64)).resize((w, 24), Image.LANCZOS)
        bar.alpha_composite(f, (x0 + ta + 2, 4))
    return bar


def icons_strip():
    if not shutil.which("rsvg-convert"):
        return None
    files = sorted((RES / "icons").glob("*.svg"))
    strip = Image.new("RGBA", (len(files) * 44 + 8, 88), (0x17, 0x21, 0x2B, 255))
    for i, f in enumerate(files):
        for size, y in ((32, 4), (24, 50)):
            png = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), str(f)],
                                 capture_output=True, check=True).stdout
            im = Image.open(io.BytesIO(png)).convert("RGBA")
            px = im.load()
            for yy in range(im.height):
                for xx in range(im.width):
                    r, g, b, a = px[xx, yy]
                    if r < 8 and g < 8 and b < 8:
                        px[xx, yy] = (0x70, 0x84, 0x99, a)
            strip.alpha_composite(im, (8 + i * 44 + (32 - size) // 2, y))
    return strip


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/artwork_sheet.png"
    m = json.loads((RES / "resources.json").read_text())
    sheet = Image.new("RGBA", (1800, 1500), (0x0E, 0x16, 0x21, 255))
    y = 10
    for glow, values, bypass in ((0.0, (0, 0, 0, 0.2), False), (0.55, (0.5, 0.6, 0.55, 0.74), False),
                                 (1.0, (1, 1, 1, 1), False), (0.8, (0.8, 0.8, 0.8, 0.74), True)):
        sheet.alpha_composite(panel_view(m, glow, values, bypass), (10, y))
        y += 240
    # Knob frames at 2x: first, middle, last.
    x = 900
    for rid in (6, 1):
        strip = load(m, rid).convert("RGBA")
        for k, idx in enumerate((0, 63, 126)):
            f = frame(strip, idx)
            f = f.resize((f.width * 2, f.height * 2), Image.LANCZOS)
            sheet.alpha_composite(f, (x + k * 210, 10 + (0 if rid == 6 else 140)))
    logo = load(m, 5).convert("RGBA")
    sheet.alpha_composite(logo, (900, 370))
    sheet.alpha_composite(load(m, 9).convert("RGBA").resize((256, 256), Image.LANCZOS), (1040, 370))
    sw = load(m, 64013).convert("RGBA")
    sheet.alpha_composite(sw, (1310, 370))
    sheet.alpha_composite(load(m, 64033).convert("RGBA"), (1460, 370))
    sheet.alpha_composite(load(m, 8).convert("RGBA"), (900, 640))
    sheet.alpha_composite(status_bar(m), (10, y + 10))
    y += 50
    for i, rid in enumerate((64038, 64037, 64034, 64036, 64035)):
        b = load(m, rid).convert("RGBA").resize((485, 60), Image.LANCZOS)
        sheet.alpha_composite(b, (10 + (i % 2) * 500, y + (i // 2) * 66))
    y += 3 * 66
    icons = icons_strip()
    if icons:
        sheet.alpha_composite(icons, (10, y))
    sheet.convert("RGB").save(out)
    print(out)


if __name__ == "__main__":
    main()
