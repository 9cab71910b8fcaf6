#!/usr/bin/env python3
"""Generate the C++ source of the embedded resource table.

Reads the manifest (resources/resources.json) and writes one C++ file that
holds every resource as a byte array, the id-sorted lookup table behind
cmn::findResource and the plain data arrays of cmn::BinaryData, as declared
in resource_table.h next to this script. With --header it also writes the
header of named ids (cmn::ResId::logo and so on) that the code uses instead
of bare numbers.

Manifest:
    {
      "format": 1,
      "resources": [ {"id": 1, "name": "knobStrip", "file": "images/001_x.png", "storage": "raw"},
                     {"id": 64000, "name": "regularFont", "file": "fonts/Roboto-Regular.ttf",
                      "storage": "zlib"}, ... ],
      "data": [ {"symbol": "levelBarHorzPng", "file": "images/fader_bar_horizontal.png"}, ... ]
    }
Files are relative to the manifest's folder. "raw" entries are stored as they
are (stored size == unpacked size); "zlib" entries as one zlib stream whose
header is 0x78 0x5E. "name" is the C++ name of the id; the header needs one
for every resource.

Standard library only: this runs at build time.

    make_resource_table.py --manifest resources/resources.json --output ResourceTable.cpp
                           [--header ResourceIds.h]
    make_resource_table.py --manifest resources/resources.json --list-inputs
"""

import argparse
import json
import re
import sys
import zlib
from pathlib import Path

# zlib levels 2 to 5 write the header 0x78 0x5E; 5 packs best among them.
ZLIB_LEVEL = 5
ZLIB_HEADER = b"\x78\x5e"

SYMBOL_RE = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class ManifestError(Exception):
    pass


def pack(data):
    """zlib stream (RFC 1950) of data with the 0x78 0x5E header."""
    packed = zlib.compress(data, ZLIB_LEVEL)
    if packed[:2] != ZLIB_HEADER:
        raise ManifestError("zlib produced header %s, expected 78 5e" % packed[:2].hex())
    if zlib.decompress(packed) != data:
        raise ManifestError("zlib round trip failed")
    return packed


def load_manifest(path):
    path = Path(path)
    try:
        doc = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        raise ManifestError("cannot read manifest %s: %s" % (path, e))
    if doc.get("format") != 1:
        raise ManifestError("%s: unsupported manifest format %r" % (path, doc.get("format")))
    base = path.parent
    resources, seen = [], set()
    _check_names(doc)
    for entry in doc.get("resources", []):
        rid, rel, storage = entry.get("id"), entry.get("file"), entry.get("storage")
        if not isinstance(rid, int) or not -2**31 <= rid < 2**31:
            raise ManifestError("resource id %r is not a 32-bit integer" % (rid,))
        if rid in seen:
            raise ManifestError("resource id %d listed twice" % rid)
        if storage not in ("raw", "zlib"):
            raise ManifestError("resource %d: storage must be raw or zlib, not %r" % (rid, storage))
        if not isinstance(rel, str):
            raise ManifestError("resource %d: missing file" % rid)
        seen.add(rid)
        resources.append((rid, base / rel, storage))
    data, symbols = [], set()
    for entry in doc.get("data", []):
        symbol, rel = entry.get("symbol"), entry.get("file")
        if not isinstance(symbol, str) or not SYMBOL_RE.match(symbol):
            raise ManifestError("data symbol %r is not a C++ identifier" % (symbol,))
        if symbol in symbols:
            raise ManifestError("data symbol %s listed twice" % symbol)
        if not isinstance(rel, str):
            raise ManifestError("data %s: missing file" % symbol)
        symbols.add(symbol)
        data.append((symbol, base / rel))
    return sorted(resources), data


def _check_names(doc):
    """Names, where given, are C++ identifiers, each used once."""
    names = set()
    for entry in doc.get("resources", []):
        name = entry.get("name")
        if name is None:
            continue
        if not isinstance(name, str) or not SYMBOL_RE.match(name):
            raise ManifestError("resource %r: name %r is not a C++ identifier" % (entry.get("id"), name))
        if name in names:
            raise ManifestError("resource name %s listed twice" % name)
        names.add(name)


def load_resource_names(manifest_path):
    """[(id, name, file)] sorted by id; every resource must have a name."""
    resources, _ = load_manifest(manifest_path)
    doc = json.loads(Path(manifest_path).read_text(encoding="utf-8"))
    names = {entry.get("id"): entry.get("name") for entry in doc.get("resources", [])}
    rows = []
    for rid, path, _ in resources:
        if names.get(rid) is None:
            raise ManifestError("resource %d has no name" % rid)
        rows.append((rid, names[rid], path.relative_to(Path(manifest_path).parent).as_posix()))
    return rows


def generate_header(manifest_path):
    rows = load_resource_names(manifest_path)
    width = max(len(name) for _, name, _ in rows) if rows else 0
    out = [
        "// Generated by tools/restable/make_resource_table.py from resources/resources.json.",
        "// Do not edit; change the manifest.",
        "#pragma once",
        "",
        "/** The ids of the embedded resources, by name (BinResManager and the loaders take them). */",
        "namespace cmn::ResId",
        "{",
    ]
    for rid, name, rel in rows:
        out.append("    inline constexpr int %s = %d;%s // %s" % (name, rid, " " * (width - len(name) + 6 - len(str(rid))), rel))
    out.append("} // namespace cmn::ResId")
    out.append("")
    return "\n".join(out)


def _write_if_changed(path, text):
    out = Path(path)
    out.parent.mkdir(parents=True, exist_ok=True)
    # Leave an unchanged file alone so the build does not recompile what includes it.
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        tmp = out.with_suffix(out.suffix + ".tmp")
        tmp.write_text(text, encoding="utf-8")
        tmp.replace(out)


def _read(path, what):
    try:
        return path.read_bytes()
    except OSError as e:
        raise ManifestError("%s: cannot read %s: %s" % (what, path, e))


def _array(name, blob):
    lines = ["const unsigned char %s[%d] = {" % (name, max(1, len(blob)))]
    step = 32
    for i in range(0, len(blob), step):
        lines.append(",".join(str(b) for b in blob[i:i + step]) + ",")
    if not blob:
        lines.append("0")
    lines.append("};")
    return "\n".join(lines)


def generate(manifest_path):
    resources, data = load_manifest(manifest_path)
    out = [
        "// Generated by tools/restable/make_resource_table.py from resources/resources.json.",
        "// Do not edit; change the manifest or the files it lists.",
        "",
        '#include "resource_table.h"',
        "",
        "#include <algorithm>",
        "#include <iterator>",
        "",
        "namespace",
        "{",
    ]
    entries = []
    arrays_by_content = {}
    for rid, path, storage in resources:
        content = _read(path, "resource %d" % rid)
        if not content:
            raise ManifestError("resource %d: %s is empty" % (rid, path))
        stored = pack(content) if storage == "zlib" else content
        if storage == "zlib" and len(stored) >= len(content):
            # Equal sizes mean "raw" to the loader, so a packed entry must shrink.
            raise ManifestError("resource %d: %s does not shrink when packed; store it raw" % (rid, path))
        name = arrays_by_content.get(stored)
        if name is None:
            name = "resource%d" % rid
            arrays_by_content[stored] = name
            out.append(_array(name, stored))
            out.append("")
        entries.append("    { %d, %s, %d, %d }," % (rid, name, len(stored), len(content)))
    out.append("const cmn::ResourceEntry resourceTable[] = {")
    out.extend(entries)
    out.append("};")
    out.append("} // namespace")
    out.append("")
    out.append("namespace cmn")
    out.append("{")
    out.append("const ResourceEntry* findResource (int id) noexcept")
    out.append("{")
    out.append("    const auto* first = std::begin (resourceTable);")
    out.append("    const auto* last = std::end (resourceTable);")
    out.append("    const auto* it = std::lower_bound (first, last, id,")
    out.append("                                       [] (const ResourceEntry& e, int key) { return e.id < key; });")
    out.append("    return (it != last && it->id == id) ? it : nullptr;")
    out.append("}")
    out.append("")
    out.append("const ResourceEntry* getResourceTable() noexcept { return resourceTable; }")
    out.append("int getNumResources() noexcept { return (int) std::size (resourceTable); }")
    out.append("")
    out.append("namespace BinaryData")
    out.append("{")
    for symbol, path in data:
        content = _read(path, "data " + symbol)
        out.append(_array(symbol, content))
        out.append("const int %sSize = %d;" % (symbol, len(content)))
        out.append("")
    out.append("} // namespace BinaryData")
    out.append("} // namespace cmn")
    out.append("")
    return "\n".join(out)


def list_inputs(manifest_path):
    resources, data = load_manifest(manifest_path)
    files = sorted({str(p) for _, p, _ in resources} | {str(p) for _, p in data})
    return files


def main(argv=None):
    parser = argparse.ArgumentParser(description="Generate the embedded resource table source.")
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--output", help="C++ file to write")
    parser.add_argument("--header", help="header of named resource ids to write as well")
    parser.add_argument("--list-inputs", action="store_true",
                        help="print the files the table is made from, separated by ';' (for CMake)")
    args = parser.parse_args(argv)
    try:
        if args.list_inputs:
            sys.stdout.write(";".join(list_inputs(args.manifest)))
            return 0
        if not args.output:
            parser.error("--output is required")
        text = generate(args.manifest)
        header = generate_header(args.manifest) if args.header else None
    except ManifestError as e:
        sys.stderr.write("make_resource_table: error: %s\n" % e)
        return 1
    _write_if_changed(args.output, text)
    if header is not None:
        _write_if_changed(args.header, header)
    return 0


if __name__ == "__main__":
    sys.exit(main())
