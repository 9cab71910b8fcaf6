"""Deterministic PNG encoder.

Writes exactly the chunks we ask for (IHDR, PLTE, tRNS, tEXt, one IDAT, IEND),
in that order, so that text metadata always precedes the image data and no
timestamp or software chunk sneaks in. Row filters are chosen per row with the
usual minimum-sum-of-absolute-differences heuristic.
"""

import struct
import zlib

import numpy as np

COLOUR_GREY = 0
COLOUR_RGB = 2
COLOUR_PALETTE = 3
COLOUR_RGBA = 6

_CHANNELS = {COLOUR_GREY: 1, COLOUR_RGB: 3, COLOUR_PALETTE: 1, COLOUR_RGBA: 4}


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa = np.abs(p - a)
    pb = np.abs(p - b)
    pc = np.abs(p - c)
    return np.where((pa <= pb) & (pa <= pc), a, np.where(pb <= pc, b, c))


def _filter_rows(rows, bpp):
    """rows: uint8 array (height, stride). Returns the filtered scanlines with filter bytes."""
    x = rows.astype(np.int16)
    up = np.zeros_like(x)
    up[1:] = x[:-1]
    left = np.zeros_like(x)
    left[:, bpp:] = x[:, :-bpp]
    upleft = np.zeros_like(x)
    upleft[1:, bpp:] = x[:-1, :-bpp]

    candidates = [
        x,
        x - left,
        x - up,
        x - ((left + up) >> 1),
        x - _paeth(left, up, upleft),
    ]
    stacked = np.stack([(c & 0xFF).astype(np.uint8) for c in candidates])  # (5, h, stride)
    # Score as signed bytes; smaller total magnitude usually compresses better.
    scores = np.abs(stacked.view(np.int8).astype(np.int32)).sum(axis=2)  # (5, h)
    choice = np.argmin(scores, axis=0)
    chosen = stacked[choice, np.arange(rows.shape[0])]
    out = np.empty((rows.shape[0], rows.shape[1] + 1), np.uint8)
    out[:, 0] = choice
    out[:, 1:] = chosen
    return out.tobytes()


def encode(pixels, colour_type, palette=None, alpha=None, texts=()):
    """Encode an image.

    pixels: uint8 array (h, w, channels) or (h, w) for palette/grey.
    palette: list of (r, g, b) for colour type 3; alpha: per-entry alpha list (tRNS).
    texts: sequence of (keyword, text) written as tEXt chunks before the image data.
    """
    pixels = np.ascontiguousarray(pixels, dtype=np.uint8)
    if pixels.ndim == 2:
        pixels = pixels[:, :, None]
    height, width, channels = pixels.shape
    if channels != _CHANNELS[colour_type]:
        raise ValueError("channel count %d does not fit colour type %d" % (channels, colour_type))

    out = [b"\x89PNG\r\n\x1a\n"]
    out.append(_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
    if colour_type == COLOUR_PALETTE:
        if not palette or len(palette) > 256:
            raise ValueError("palette needs 1 to 256 entries")
        out.append(_chunk(b"PLTE", bytes(int(v) for rgb in palette for v in rgb)))
        if alpha is not None:
            trimmed = list(alpha)
            while trimmed and trimmed[-1] == 255:
                trimmed.pop()
            if trimmed:
                out.append(_chunk(b"tRNS", bytes(int(a) for a in trimmed)))
    for keyword, text in texts:
        out.append(_chunk(b"tEXt", keyword.encode("latin-1") + b"\0" + text.encode("latin-1")))
    rows = pixels.reshape(height, width * channels)
    # Palette images compress better unfiltered.
    if colour_type == COLOUR_PALETTE:
        raw = np.concatenate([np.zeros((height, 1), np.uint8), rows], axis=1).tobytes()
    else:
        raw = _filter_rows(rows, channels)
    out.append(_chunk(b"IDAT", zlib.compress(raw, 9)))
    out.append(_chunk(b"IEND", b""))
    return b"".join(out)


def write(path, pixels, colour_type, **kwargs):
    data = encode(pixels, colour_type, **kwargs)
    with open(path, "wb") as f:
        f.write(data)
    return len(data)
