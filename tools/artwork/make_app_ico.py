#!/usr/bin/env python3
"""Makes the Windows icon of the companion programs from our app icon.

    python3 tools/artwork/make_app_ico.py [source.png] [target.ico]

Reads resources/images/009_app_icon.png (8-bit RGBA, as generate.py writes it) and writes
resources/windows/app_icon.ico with four PNG-compressed images of 256, 48, 32 and 16 pixels,
each an area average of the source (in premultiplied alpha, so edges do not darken).
Standard library only, fixed chunk order and compression level: the same input gives the same
bytes. Commit the result with any change here.
"""
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SIZES = (256, 48, 32, 16)


def decode_rgba(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += length + 12
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError("only 8-bit RGBA, not interlaced")
    raw = zlib.decompress(idat)
    stride, bpp = width * 4, 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def weights(source, target):
    """For each target index, (source index, coverage) pairs of an area average."""
    scale = source / target
    result = []
    for t in range(target):
        start, end = t * scale, (t + 1) * scale
        parts, s = [], int(start)
        while s < end and s < source:
            cover = min(end, s + 1) - max(start, s)
            if cover > 0:
                parts.append((s, cover / scale))
            s += 1
        result.append(parts)
    return result


def resize(width, height, rows, size):
    # Premultiplied floats, then a separable area average: across, then down.
    pre = []
    for line in rows:
        out = []
        for x in range(width):
            r, g, b, a = line[4 * x:4 * x + 4]
            f = a / 255.0
            out.append((r * f, g * f, b * f, float(a)))
        pre.append(out)
    across = weights(width, size)
    wide = [[tuple(sum(line[s][c] * w for s, w in parts) for c in range(4)) for parts in across] for line in pre]
    down = weights(height, size)
    image = []
    for parts in down:
        line = bytearray()
        for x in range(size):
            r, g, b, a = (sum(wide[s][x][c] * w for s, w in parts) for c in range(4))
            if a > 0:
                line += bytes(min(255, int(v * 255.0 / a + 0.5)) for v in (r, g, b))
            else:
                line += b"\0\0\0"
            line.append(min(255, int(a + 0.5)))
        image.append(bytes(line))
    return image


def encode_png(size, image):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + line for line in image)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def make_ico(png_images):
    header = struct.pack("<HHH", 0, 1, len(png_images))
    offset = 6 + 16 * len(png_images)
    entries, bodies = b"", b""
    for size, body in png_images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(body), offset)
        bodies += body
        offset += len(body)
    return header + entries + bodies


def main(argv):
    source = Path(argv[1]) if len(argv) > 1 else ROOT / "resources/images/009_app_icon.png"
    target = Path(argv[2]) if len(argv) > 2 else ROOT / "resources/windows/app_icon.ico"
    width, height, rows = decode_rgba(source.read_bytes())
    images = [(size, encode_png(size, resize(width, height, rows, size))) for size in SIZES]
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(make_ico(images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
