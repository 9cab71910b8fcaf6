#!/usr/bin/env python3
"""Tests of check_resources.py and make_resource_table.py on broken copies of
the real resources (standard library only)."""

import json
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(ROOT / "tools" / "restable"))

import check_resources  # noqa: E402
import make_resource_table  # noqa: E402


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def split_chunks(data):
    pos, out = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        out.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return out


def join_chunks(chunks):
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunk(k, b) for k, b in chunks)


class BrokenCopy(unittest.TestCase):
    """Each test breaks one thing in a copy of resources/ and expects the check to name it."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.res = Path(self.tmp.name) / "resources"
        shutil.copytree(ROOT / "resources", self.res)
        self.manifest = self.res / "resources.json"
        self.doc = json.loads(self.manifest.read_text())

    def tearDown(self):
        self.tmp.cleanup()

    def file_of(self, rid):
        rel = next(e["file"] for e in self.doc["resources"] if e["id"] == rid)
        return self.res / rel

    def failures(self):
        self.manifest.write_text(json.dumps(self.doc))
        return check_resources.run(str(self.manifest)).failures

    def assertFailsWith(self, *fragments):
        failures = self.failures()
        text = "\n".join(failures)
        for fragment in fragments:
            self.assertIn(fragment, text)

    def test_intact_copy_passes(self):
        self.assertEqual(self.failures(), [])

    def test_ids_present_and_absent(self):
        cases = [
            ("drop 64013", lambda d: d["resources"].remove(next(e for e in d["resources"] if e["id"] == 64013)),
             "resource 64013: missing"),
            ("add 64002", lambda d: d["resources"].append({"id": 64002, "file": "icons/64012_close.svg", "storage": "zlib"}),
             "resource 64002"),
            ("add 10", lambda d: d["resources"].append({"id": 10, "file": "icons/64012_close.svg", "storage": "zlib"}),
             "resource 10: must not be in the table"),
            ("png packed", lambda d: next(e for e in d["resources"] if e["id"] == 5).update(storage="zlib"),
             "stored zlib, must be raw"),
            ("svg raw", lambda d: next(e for e in d["resources"] if e["id"] == 64012).update(storage="raw"),
             "stored raw, must be zlib"),
        ]
        original = json.loads(json.dumps(self.doc))
        for name, mutate, expected in cases:
            with self.subTest(name):
                self.doc = json.loads(json.dumps(original))
                mutate(self.doc)
                self.assertFailsWith(expected)

    def test_png_header_and_layout(self):
        path = self.file_of(6)
        good = path.read_bytes()
        chunks = split_chunks(good)

        def with_ihdr(w=None, h=None, colour=None):
            iw, ih, depth, c, a, b, i = struct.unpack(">IIBBBBB", chunks[0][1])
            body = struct.pack(">IIBBBBB", w or iw, h or ih, depth, colour if colour is not None else c, a, b, i)
            return join_chunks([(b"IHDR", body)] + chunks[1:])

        texts = [c for c in chunks if c[0] == b"tEXt"]
        others = [c for c in chunks if c[0] != b"tEXt"]
        idat_at = next(i for i, c in enumerate(others) if c[0] == b"IDAT")
        text_after_idat = others[:idat_at + 1] + texts + others[idat_at + 1:]
        no_texts = others
        wrong_text = [c if c[0] != b"tEXt" or not c[1].startswith(b"frame_h") else (b"tEXt", b"frame_h=32\0")
                      for c in chunks]
        cases = [
            ("wrong width", with_ihdr(w=65), "must be 64 x 8128"),
            ("wrong colour type", with_ihdr(colour=2), "colour type 2 (RGB), must be 6 (RGBA)"),
            ("text after IDAT", join_chunks(text_after_idat), "comes after the image data"),
            ("no frame text", join_chunks(no_texts), "frame size metadata"),
            ("wrong frame height", join_chunks(wrong_text), "frame_h=64"),
            ("bad crc", good[:40] + bytes([good[40] ^ 0xFF]) + good[41:], "bad CRC"),
            ("truncated", good[:len(good) // 2], "runs past the end"),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                path.write_bytes(data)
                self.assertFailsWith(expected)
        path.write_bytes(good)

    def test_palette_needs_transparency(self):
        path = self.file_of(3)
        chunks = [c for c in split_chunks(path.read_bytes()) if c[0] != b"tRNS"]
        path.write_bytes(join_chunks(chunks))
        self.assertFailsWith("resource 3", "without transparency (tRNS)")

    def test_single_colour_icons_stay_black(self):
        cases = [
            ('stroke="#000000"', 'stroke="#708499"', "stroke='#708499'"),
            ('stroke="#000000"', 'style="stroke:#ff0000"', "stroke='#ff0000'"),
            ('fill="none"', 'fill="url(#g)"', "fill='url(#g)'"),
        ]
        path = self.file_of(64009)
        good = path.read_text()
        for old, new, expected in cases:
            with self.subTest(new):
                self.assertIn(old, good)
                path.write_text(good.replace(old, new, 1))
                self.assertFailsWith("resource 64009", expected)
        path.write_text(good)

    def test_default_fill_icon_must_not_set_fill(self):
        path = self.file_of(64019)
        path.write_text(path.read_text().replace("<path d=", '<path fill="#000000" d=', 1))
        self.assertFailsWith("resource 64019", "must draw with the default fill")

    def test_svg_structure(self):
        path = self.file_of(64012)
        for name, text, expected in [
            ("not xml", "<svg><path></svg>", "not well-formed XML"),
            ("wrong root", '<g xmlns="http://www.w3.org/2000/svg"/>', "root element is 'g'"),
        ]:
            with self.subTest(name):
                path.write_text(text)
                self.assertFailsWith(expected)

    def test_ornament_keeps_gradients_and_filter(self):
        path = self.file_of(64031)
        text = path.read_text().replace("<filter", "<mask").replace("</filter>", "</mask>")
        path.write_text(text)
        self.assertFailsWith("resource 64031", "has no filter")

    def test_duplicate_icon_must_match(self):
        self.doc["resources"] = [e if e["id"] != 64025 else dict(e, file="icons/64025_copy.svg")
                                 for e in self.doc["resources"]]
        (self.res / "icons" / "64025_copy.svg").write_text(self.file_of(64024).read_text() + " ")
        self.assertFailsWith("64025", "byte for byte")

    def test_fonts(self):
        self.doc["resources"] = [e if e["id"] != 64001 else dict(e, file="fonts/Roboto-Regular.ttf")
                                 for e in self.doc["resources"]]
        self.assertFailsWith("resource 64001", "font style is 'Regular', must be 'Bold'")
        (self.res / "fonts" / "Roboto-Regular.ttf").write_bytes(b"OTTO" + bytes(64))
        self.assertFailsWith("not a TrueType font")

    def test_fader_images(self):
        rel = next(e["file"] for e in self.doc["data"] if e["symbol"] == "levelThumbHorzPng")
        shutil.copy(self.res / next(e["file"] for e in self.doc["data"] if e["symbol"] == "levelThumbVertPng"),
                    self.res / rel)
        self.assertFailsWith("data levelThumbHorzPng", "is 94 x 38, must be 63 x 74")


class TableSource(unittest.TestCase):
    """The generated C++ source carries the bytes the manifest names."""

    def test_generated_arrays_hold_the_stored_bytes(self):
        manifest = ROOT / "resources" / "resources.json"
        text = make_resource_table.generate(str(manifest))
        resources, data = make_resource_table.load_manifest(str(manifest))
        rows = {}
        for line in text.splitlines():
            line = line.strip()
            if line.startswith("{ ") and line.endswith("},"):
                rid, name, stored, unpacked = [s.strip() for s in line[2:-2].split(",")]
                rows[int(rid)] = (name, int(stored), int(unpacked))
        self.assertEqual(sorted(rows), [rid for rid, _, _ in resources])
        arrays = self._arrays(text)
        for rid, path, storage in resources:
            content = path.read_bytes()
            name, stored, unpacked = rows[rid]
            with self.subTest(rid=rid):
                self.assertEqual(unpacked, len(content))
                blob = arrays[name]
                self.assertEqual(len(blob), stored)
                if storage == "raw":
                    self.assertEqual(blob, content)
                else:
                    self.assertEqual(blob[:2], b"\x78\x5e")
                    self.assertLess(stored, unpacked)
                    self.assertEqual(zlib.decompress(blob), content)
        for symbol, path in data:
            with self.subTest(symbol=symbol):
                self.assertEqual(arrays[symbol], path.read_bytes())
                self.assertIn("const int %sSize = %d;" % (symbol, len(path.read_bytes())), text)

    @staticmethod
    def _arrays(text):
        arrays, name, values = {}, None, []
        for line in text.splitlines():
            if line.startswith("const unsigned char "):
                name = line.split()[3].split("[")[0]
                values = []
            elif name and line == "};":
                arrays[name] = bytes(values)
                name = None
            elif name:
                values.extend(int(v) for v in line.split(",") if v.strip())
        return arrays

    def test_header_names_every_id(self):
        manifest = ROOT / "resources" / "resources.json"
        header = make_resource_table.generate_header(str(manifest))
        resources, _ = make_resource_table.load_manifest(str(manifest))
        doc = json.loads(manifest.read_text())
        named = {}
        for line in header.splitlines():
            parts = line.split()
            if parts[:3] == ["inline", "constexpr", "int"]:
                named[parts[3]] = int(parts[5].rstrip(";"))
        self.assertEqual(named, {e["name"]: e["id"] for e in doc["resources"]})
        self.assertEqual(sorted(named.values()), [rid for rid, _, _ in resources])
        self.assertIn("namespace cmn::ResId", header)

    def test_bad_names_are_reported(self):
        with tempfile.TemporaryDirectory() as tmp:
            (Path(tmp) / "a.svg").write_bytes(b"<svg>" + b" " * 200 + b"</svg>")
            manifest = Path(tmp) / "resources.json"
            entry = {"id": 1, "file": "a.svg", "storage": "zlib"}
            for resources, header, expected in [
                ([entry], True, "resource 1 has no name"),
                ([dict(entry, name="2x")], False, "is not a C++ identifier"),
                ([dict(entry, name="a"), dict(entry, id=2, name="a")], False, "resource name a listed twice"),
            ]:
                with self.subTest(expected):
                    manifest.write_text(json.dumps({"format": 1, "resources": resources}))
                    args = [sys.executable, str(ROOT / "tools" / "restable" / "make_resource_table.py"),
                            "--manifest", str(manifest), "--output", str(Path(tmp) / "out.cpp")]
                    if header:
                        args += ["--header", str(Path(tmp) / "ids.h")]
                    run = subprocess.run(args, capture_output=True, text=True)
                    self.assertEqual(run.returncode, 1)
                    self.assertIn(expected, run.stderr)
                    self.assertFalse((Path(tmp) / "out.cpp").exists())
                    self.assertFalse((Path(tmp) / "ids.h").exists())

    def test_bad_manifest_is_reported(self):
        with tempfile.TemporaryDirectory() as tmp:
            manifest = Path(tmp) / "resources.json"
            for doc, expected in [
                ({"format": 1, "resources": [{"id": 1, "file": "missing.png", "storage": "raw"}]}, "cannot read"),
                ({"format": 1, "resources": [{"id": 1, "file": "a", "storage": "gzip"}]}, "storage must be raw or zlib"),
                ({"format": 2}, "unsupported manifest format"),
                ({"format": 1, "data": [{"symbol": "9lives", "file": "a"}]}, "not a C++ identifier"),
            ]:
                with self.subTest(expected):
                    manifest.write_text(json.dumps(doc))
                    run = subprocess.run([sys.executable, str(ROOT / "tools" / "restable" / "make_resource_table.py"),
                                          "--manifest", str(manifest), "--output", str(Path(tmp) / "out.cpp")],
                                         capture_output=True, text=True)
                    self.assertEqual(run.returncode, 1)
                    self.assertIn(expected, run.stderr)
                    self.assertFalse((Path(tmp) / "out.cpp").exists())


if __name__ == "__main__":
    unittest.main()
