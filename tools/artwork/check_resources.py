#!/usr/bin/env python3
"""Check the embedded resources against what the plug-in relies on.

Standard library only (runs in CI without numpy or PIL). It checks the
manifest's ids and storage, every PNG's size, colour type, chunk layout and
integrity, the film strips' frame metadata, the SVGs' structure and black-only
colours of the recolourable icons, the fonts, and that the packed form of every
zlib entry starts with 0x78 0x5E and inflates back to the file.

    tools/artwork/check_resources.py [--manifest resources/resources.json]

Exits 1 and lists every failure when something does not hold.
"""

import argparse
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "restable"))
import make_resource_table  # noqa: E402

RGB, PALETTE, RGBA = 2, 3, 6
COLOUR_NAMES = {0: "grey", 2: "RGB", 3: "palette", 4: "grey+alpha", 6: "RGBA"}
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def png(w, h, colour, frames=None, trns=False):
    return {"kind": "png", "size": (w, h), "colour": colour, "frames": frames, "trns": trns}


def svg(mono=False, no_fill=False, gradients=False, filters=False):
    return {"kind": "svg", "mono": mono, "no_fill": no_fill, "gradients": gradients, "filters": filters}


def ttf(style):
    return {"kind": "ttf", "style": style}


TABLE = {
    1: png(100, 12700, RGBA, frames=(127, 100, 100)),
    2: png(819, 563, RGBA),
    3: png(819, 563, PALETTE, trns=True),
    4: png(819, 563, PALETTE, trns=True),
    5: png(128, 128, RGBA),
    6: png(64, 8128, RGBA, frames=(127, 64, 64)),
    7: png(2179, 576, RGBA),
    8: png(626, 362, RGB),
    9: png(512, 512, RGBA),
    64000: ttf("Regular"),
    64001: ttf("Bold"),
    64008: svg(gradients=True),
    64009: svg(mono=True),
    64010: svg(mono=True),
    64011: svg(),
    64012: svg(mono=True),
    64013: png(134, 128, RGBA),
    64019: svg(mono=True, no_fill=True),
    64031: svg(gradients=True, filters=True),
    64032: svg(),
    64033: png(134, 128, PALETTE),
}
for _rid in range(64014, 64031):
    TABLE.setdefault(_rid, svg(mono=True))
for _rid in range(64034, 64039):
    TABLE[_rid] = png(728, 90, RGB)

DATA = {
    "levelBarHorzPng": png(540, 14, RGB),
    "levelBarVertPng": png(14, 540, RGB),
    "levelThumbHorzPng": png(63, 74, RGBA),
    "levelThumbVertPng": png(94, 38, RGBA),
    "robotoRegularTtf": ttf("Regular"),
}

STORAGE = {"png": "raw", "svg": "zlib", "ttf": "zlib"}
BLACK = {"none", "#000", "#000000", "black"}


class Checker:
    def __init__(self):
        self.failures = []
        self.checked = 0

    def fail(self, what, message):
        self.failures.append("%s: %s" % (what, message))

    # ------------------------------------------------------------ PNG

    def check_png(self, what, data, req):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            return self.fail(what, "not a PNG (bad signature)")
        pos, chunks = 8, []
        while pos < len(data):
            if pos + 12 > len(data):
                return self.fail(what, "truncated chunk at byte %d" % pos)
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if len(body) != length or pos + 12 + length > len(data):
                return self.fail(what, "chunk %r runs past the end" % kind)
            crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
            if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
                return self.fail(what, "bad CRC in chunk %r" % kind)
            chunks.append((kind, body))
            pos += 12 + length
        kinds = [k for k, _ in chunks]
        if not kinds or kinds[0] != b"IHDR":
            return self.fail(what, "first chunk is not IHDR")
        if kinds[-1] != b"IEND":
            return self.fail(what, "last chunk is not IEND")
        if b"IDAT" not in kinds:
            return self.fail(what, "no IDAT chunk")
        w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
        if (w, h) != req["size"]:
            self.fail(what, "is %d x %d, must be %d x %d" % ((w, h) + req["size"]))
        if depth != 8:
            self.fail(what, "bit depth %d, must be 8" % depth)
        if colour != req["colour"]:
            self.fail(what, "colour type %d (%s), must be %d (%s)" % (
                colour, COLOUR_NAMES.get(colour, "?"), req["colour"], COLOUR_NAMES[req["colour"]]))
        if colour == PALETTE and b"PLTE" not in kinds:
            self.fail(what, "palette image without PLTE")
        if req["trns"] and b"tRNS" not in kinds:
            self.fail(what, "palette image without transparency (tRNS)")

        # Image data must inflate to exactly the scanlines the header promises.
        if interlace == 0 and colour in CHANNELS:
            raw = b"".join(body for kind, body in chunks if kind == b"IDAT")
            try:
                pixels = zlib.decompress(raw)
            except zlib.error as e:
                return self.fail(what, "image data does not inflate: %s" % e)
            expected = h * (1 + w * CHANNELS[colour] * depth // 8)
            if len(pixels) != expected:
                self.fail(what, "image data is %d bytes, header promises %d" % (len(pixels), expected))

        # Frame metadata: tEXt keywords before the first IDAT, as the strip reader expects.
        first_idat = kinds.index(b"IDAT")
        frame_w = frame_h = None
        frame_texts = 0
        for index, (kind, body) in enumerate(chunks):
            if kind != b"tEXt":
                continue
            keyword = body.split(b"\0", 1)[0].decode("latin-1")
            if "frame_w" in keyword or "frame_h" in keyword:
                frame_texts += 1
                if index > first_idat:
                    self.fail(what, "text chunk %r comes after the image data" % keyword)
                m = re.fullmatch(r"frame_([wh])=(\d+)", keyword)
                if not m:
                    self.fail(what, "malformed frame keyword %r" % keyword)
                elif m.group(1) == "w":
                    frame_w = int(m.group(2))
                else:
                    frame_h = int(m.group(2))
        frames = req["frames"]
        if frames:
            count, fw, fh = frames
            if (frame_w, frame_h) != (fw, fh):
                self.fail(what, "frame size metadata %r x %r, must be frame_w=%d, frame_h=%d"
                          % (frame_w, frame_h, fw, fh))
            elif w != fw or h != fh * count:
                self.fail(what, "%d x %d is not %d stacked frames of %d x %d" % (w, h, count, fw, fh))
        elif frame_texts:
            self.fail(what, "has frame metadata but is not a film strip")

    # ------------------------------------------------------------ SVG

    def check_svg(self, what, data, req):
        try:
            text = data.decode("utf-8-sig")
        except UnicodeDecodeError:
            return self.fail(what, "not UTF-8 text")
        try:
            root = ET.fromstring(text)
        except ET.ParseError as e:
            return self.fail(what, "not well-formed XML: %s" % e)
        if _local(root.tag) != "svg":
            return self.fail(what, "root element is %r, must be svg" % _local(root.tag))
        tags = {_local(el.tag) for el in root.iter()}
        if req["gradients"] and not tags & {"linearGradient", "radialGradient"}:
            self.fail(what, "has no gradient")
        if req["filters"] and "filter" not in tags:
            self.fail(what, "has no filter")
        if req["mono"]:
            if tags & {"linearGradient", "radialGradient", "pattern", "image"}:
                self.fail(what, "single-colour icon uses %s" % ", ".join(
                    sorted(tags & {"linearGradient", "radialGradient", "pattern", "image"})))
            for el in root.iter():
                for prop, value in _paint_properties(el):
                    if value.strip().lower() not in BLACK:
                        self.fail(what, "single-colour icon has %s=%r on <%s>; only black or none may be used"
                                  % (prop, value, _local(el.tag)))
        if req["no_fill"]:
            for el in root.iter():
                if any(prop == "fill" for prop, _ in _paint_properties(el)):
                    self.fail(what, "must draw with the default fill, but <%s> sets fill" % _local(el.tag))

    # ------------------------------------------------------------ fonts

    def check_ttf(self, what, data, req):
        if len(data) < 12 or data[:4] not in (b"\x00\x01\x00\x00", b"true"):
            return self.fail(what, "not a TrueType font")
        num_tables = struct.unpack(">H", data[4:6])[0]
        tables = {}
        for i in range(num_tables):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag] = (offset, length)
        for tag in (b"glyf", b"cmap", b"name"):
            if tag not in tables:
                self.fail(what, "TrueType table %r missing" % tag.decode())
        if b"name" in tables:
            family, style = _font_names(data, *tables[b"name"])
            if style != req["style"]:
                self.fail(what, "font style is %r, must be %r" % (style, req["style"]))
            return family
        return None

    def check_item(self, what, path, req):
        try:
            data = path.read_bytes()
        except OSError as e:
            self.fail(what, "cannot read %s: %s" % (path, e))
            return None, None
        self.checked += 1
        result = getattr(self, "check_" + req["kind"])(what, data, req)
        return data, result


def _local(tag):
    return tag.rsplit("}", 1)[-1]


def _paint_properties(el):
    """(property, value) pairs that set a colour on an element, attributes and style alike."""
    props = []
    for name in ("fill", "stroke", "stop-color", "color", "flood-color", "lighting-color"):
        if name in el.attrib:
            props.append((name, el.attrib[name]))
    for decl in el.attrib.get("style", "").split(";"):
        if ":" in decl:
            name, value = (s.strip() for s in decl.split(":", 1))
            if name in ("fill", "stroke", "stop-color", "color", "flood-color", "lighting-color"):
                props.append((name, value))
    return props


def _font_names(data, offset, length):
    table = data[offset:offset + length]
    _, count, strings = struct.unpack(">HHH", table[:6])
    names = {}
    for i in range(count):
        platform, encoding, _, name_id, size, start = struct.unpack(">HHHHHH", table[6 + 12 * i:18 + 12 * i])
        raw = table[strings + start:strings + start + size]
        if platform == 3 and name_id in (1, 2):
            names.setdefault(name_id, raw.decode("utf-16-be", "replace"))
        elif platform == 1 and name_id in (1, 2):
            names.setdefault(name_id, raw.decode("latin-1"))
    return names.get(1), names.get(2)


def run(manifest_path):
    c = Checker()
    try:
        resources, data = make_resource_table.load_manifest(manifest_path)
    except make_resource_table.ManifestError as e:
        c.fail("manifest", str(e))
        return c

    ids = {rid for rid, _, _ in resources}
    for rid in sorted(set(TABLE) - ids):
        c.fail("resource %d" % rid, "missing from the manifest")
    for rid in sorted(ids - set(TABLE)):
        c.fail("resource %d" % rid, "must not be in the table")
    for rid in range(64002, 64008):
        if rid in ids:
            c.fail("resource %d" % rid, "ids 64002 to 64007 must stay absent")

    contents, families = {}, {}
    for rid, path, storage in resources:
        req = TABLE.get(rid)
        if req is None:
            continue
        what = "resource %d (%s)" % (rid, path.name)
        if storage != STORAGE[req["kind"]]:
            c.fail(what, "stored %s, must be %s" % (storage, STORAGE[req["kind"]]))
        blob, result = c.check_item(what, path, req)
        if blob is None:
            continue
        contents[rid] = blob
        if req["kind"] == "ttf":
            families[rid] = result
        if storage == "zlib":
            try:
                packed = make_resource_table.pack(blob)
            except make_resource_table.ManifestError as e:
                c.fail(what, str(e))
            else:
                if len(packed) >= len(blob):
                    c.fail(what, "does not shrink when packed")
    if 64024 in contents and 64025 in contents and contents[64024] != contents[64025]:
        c.fail("resource 64025", "must be byte for byte the same as 64024")
    if families.get(64000) and families.get(64001) and families[64000] != families[64001]:
        c.fail("fonts", "64000 (%s) and 64001 (%s) are not one family" % (families[64000], families[64001]))

    symbols = {symbol for symbol, _ in data}
    for symbol in sorted(set(DATA) - symbols):
        c.fail("data " + symbol, "missing from the manifest")
    for symbol, path in data:
        req = DATA.get(symbol)
        if req is None:
            c.fail("data " + symbol, "is not data the plug-in reads")
            continue
        c.check_item("data %s (%s)" % (symbol, path.name), path, req)
    return c


def main(argv=None):
    parser = argparse.ArgumentParser(description="Check the embedded resources.")
    parser.add_argument("--manifest", default=str(ROOT / "resources" / "resources.json"))
    args = parser.parse_args(argv)
    c = run(args.manifest)
    if c.failures:
        for f in c.failures:
            print("FAIL " + f)
        print("%d problem(s) in %d checked files" % (len(c.failures), c.checked))
        return 1
    print("resources OK: %d files meet every requirement" % c.checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
