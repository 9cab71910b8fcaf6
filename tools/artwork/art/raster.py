"""Small supersampled raster toolkit built on numpy.

Shapes are described by signed distance fields in output-pixel units (negative
inside); a Canvas holds premultiplied float RGBA at `ss` times the output
resolution and box-filters down when finished, which gives clean anti-aliased
edges without any drawing library.
"""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/"
COND_DIR = "/usr/share/fonts/truetype/roboto/unhinted/"


def font_path(style="Bold"):
    if style.startswith("Condensed-"):
        return COND_DIR + "RobotoCondensed-" + style.split("-", 1)[1] + ".ttf"
    return FONT_DIR + "Roboto-" + style + ".ttf"


def hex_colour(text, alpha=1.0):
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255.0, int(text[2:4], 16) / 255.0, int(text[4:6], 16) / 255.0, alpha)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


# ---------------------------------------------------------------- distance fields

def sd_circle(X, Y, cx, cy, r):
    return np.hypot(X - cx, Y - cy) - r


def sd_ellipse(X, Y, cx, cy, rx, ry):
    # Cheap approximation, good enough for soft shapes and small eccentricity.
    k = np.hypot((X - cx) / rx, (Y - cy) / ry)
    return (k - 1.0) * min(rx, ry)


def sd_round_rect(X, Y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    hx, hy = (x1 - x0) * 0.5 - r, (y1 - y0) * 0.5 - r
    qx = np.abs(X - cx) - hx
    qy = np.abs(Y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - r


def sd_segment(X, Y, x0, y0, x1, y1, half_width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = np.clip(((X - x0) * dx + (Y - y0) * dy) / length2, 0.0, 1.0) if length2 > 0 else 0.0
    return np.hypot(X - (x0 + t * dx), Y - (y0 + t * dy)) - half_width


def sd_polygon(X, Y, points):
    """Exact signed distance to a simple polygon."""
    pts = [(float(x), float(y)) for x, y in points]
    d = None
    inside = np.zeros(np.broadcast(X, Y).shape, bool)
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        seg = sd_segment(X, Y, ax, ay, bx, by, 0.0)
        d = seg if d is None else np.minimum(d, seg)
        cond = ((ay > Y) != (by > Y))
        with np.errstate(divide="ignore", invalid="ignore"):
            xcross = (bx - ax) * (Y - ay) / (by - ay + 1e-12) + ax
        inside ^= cond & (X < xcross)
    return np.where(inside, -d, d)


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def subtract(a, b):
    return np.maximum(a, -b)


def intersect(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.maximum(out, d)
    return out


def smooth_union(a, b, k):
    h = np.clip(0.5 + 0.5 * (b - a) / k, 0.0, 1.0)
    return b + (a - b) * h - k * h * (1.0 - h)


# ---------------------------------------------------------------- blur and noise

def _box_blur_axis(a, r, axis):
    if r <= 0:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(a, sigma_x, sigma_y=None):
    """Approximate Gaussian blur (three box passes) of a 2D or 3D array."""
    if sigma_y is None:
        sigma_y = sigma_x
    out = a.astype(np.float32)
    for sigma, axis in ((sigma_x, 1), (sigma_y, 0)):
        if sigma <= 0.3:
            continue
        w = math.sqrt(12.0 * sigma * sigma / 3.0 + 1.0)
        r = max(1, int(round((w - 1) / 2)))
        for _ in range(3):
            out = _box_blur_axis(out, r, axis)
    return out


def value_noise(shape, cell, seed):
    """Smooth value noise in [0, 1] with features of about `cell` pixels."""
    h, w = shape
    rng = np.random.default_rng(seed)
    gh, gw = int(math.ceil(h / cell)) + 2, int(math.ceil(w / cell)) + 2
    grid = rng.random((gh, gw)).astype(np.float32)
    ys = np.arange(h) / cell
    xs = np.arange(w) / cell
    y0 = np.floor(ys).astype(int)
    x0 = np.floor(xs).astype(int)
    fy = smoothstep(0, 1, ys - y0)[:, None]
    fx = smoothstep(0, 1, xs - x0)[None, :]
    a = grid[y0][:, x0]
    b = grid[y0][:, x0 + 1]
    c = grid[y0 + 1][:, x0]
    d = grid[y0 + 1][:, x0 + 1]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def brushed(shape, seed, streak=120.0, strength=1.0):
    """Horizontal brushed-metal streaks, zero mean, roughly unit deviation."""
    h, w = shape
    rng = np.random.default_rng(seed)
    n = rng.standard_normal((h, w)).astype(np.float32)
    n = blur(n, streak, 0.35)
    n2 = blur(rng.standard_normal((h, w)).astype(np.float32), streak * 0.15, 0.3)
    out = n / (n.std() + 1e-6) + 0.5 * n2 / (n2.std() + 1e-6)
    return out / (out.std() + 1e-6) * strength


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, width, height, ss=2, background=None):
        self.w, self.h, self.ss = width, height, ss
        self.img = np.zeros((height * ss, width * ss, 4), np.float32)
        self.X = ((np.arange(width * ss, dtype=np.float32) + 0.5) / ss)[None, :]
        self.Y = ((np.arange(height * ss, dtype=np.float32) + 0.5) / ss)[:, None]
        if background is not None:
            self.fill(1.0, background)

    @property
    def shape(self):
        return self.img.shape[:2]

    def cov(self, d, soft=0.0):
        """Coverage of the inside (d < 0) of a distance field; soft widens the edge."""
        if soft > 0:
            return np.clip(0.5 - d / soft, 0.0, 1.0)
        return np.clip(0.5 - d * self.ss, 0.0, 1.0)

    def fill(self, coverage, colour, alpha=1.0):
        """Paint `colour` (RGBA tuple or (h, w, 3|4) array, straight alpha) with coverage."""
        shape = self.shape
        cov = np.broadcast_to(np.asarray(coverage, np.float32), shape)
        # Work only inside the bounding box of the covered area.
        rows = np.flatnonzero(cov.any(axis=1))
        if rows.size == 0:
            return
        cols = np.flatnonzero(cov[rows[0]:rows[-1] + 1].any(axis=0))
        sl = (slice(rows[0], rows[-1] + 1), slice(cols[0], cols[-1] + 1))
        cov = cov[sl]
        if isinstance(colour, tuple):
            c = np.array(colour, np.float32)
            rgb = c[:3]
            a = c[3] if len(c) > 3 else 1.0
        else:
            colour = np.broadcast_to(colour, shape + colour.shape[-1:])[sl]
            rgb = colour[..., :3]
            a = colour[..., 3] if colour.shape[-1] > 3 else 1.0
        src_a = np.asarray(cov * a * alpha, np.float32)
        src_rgb = rgb * src_a[..., None]
        img = self.img[sl]
        img[..., :3] = src_rgb + img[..., :3] * (1.0 - src_a[..., None])
        img[..., 3] = src_a + img[..., 3] * (1.0 - src_a)

    def add(self, coverage, colour, amount=1.0):
        """Additive light (keeps alpha unless the area was empty)."""
        c = np.array(colour[:3], np.float32)
        k = np.broadcast_to(np.asarray(coverage, np.float32), self.shape) * amount
        self.img[..., :3] += c * k[..., None]
        self.img[..., 3] = np.maximum(self.img[..., 3], np.clip(k, 0, 1))

    def erase(self, coverage):
        k = 1.0 - np.broadcast_to(np.asarray(coverage, np.float32), self.shape)
        self.img *= k[..., None]

    def shadow(self, d, sigma, offset=(0.0, 0.0), colour=(0, 0, 0, 1), alpha=0.6, spread=0.0):
        """Drop shadow of a shape given by its distance field."""
        ss = self.ss
        m = self.cov(d - spread)
        m = shift(m, int(round(offset[0] * ss)), int(round(offset[1] * ss)))
        m = blur(m, sigma * ss)
        self.fill(m, colour, alpha)

    def paste(self, other, x=0, y=0, alpha=1.0):
        """Composite another canvas of the same ss at an integer output offset."""
        assert other.ss == self.ss
        ss = self.ss
        x0, y0 = x * ss, y * ss
        h, w = other.img.shape[:2]
        H, W = self.shape
        sx0, sy0 = max(0, -x0), max(0, -y0)
        dx0, dy0 = max(0, x0), max(0, y0)
        dx1, dy1 = min(W, x0 + w), min(H, y0 + h)
        if dx1 <= dx0 or dy1 <= dy0:
            return
        src = other.img[sy0:sy0 + dy1 - dy0, sx0:sx0 + dx1 - dx0] * alpha
        dst = self.img[dy0:dy1, dx0:dx1]
        dst[:] = src + dst * (1.0 - src[..., 3:4])

    def draw_image(self, rgba, x, y, opacity=1.0):
        """Composite a straight-alpha float image at an integer output position."""
        ss = self.ss
        up = np.repeat(np.repeat(rgba, ss, axis=0), ss, axis=1).astype(np.float32)
        h, w = up.shape[:2]
        y0, x0 = y * ss, x * ss
        region = self.img[y0:y0 + h, x0:x0 + w]
        up = up[:region.shape[0], :region.shape[1]]
        a = up[..., 3:4] * opacity
        region[..., :3] = up[..., :3] * a + region[..., :3] * (1.0 - a)
        region[..., 3:4] = a + region[..., 3:4] * (1.0 - a)

    def result(self):
        """Downsample to output size; returns straight-alpha float RGBA in [0, 1]."""
        ss = self.ss
        h, w = self.h, self.w
        a = self.img.reshape(h, ss, w, ss, 4).mean(axis=(1, 3))
        alpha = a[..., 3:4]
        rgb = np.where(alpha > 1e-6, a[..., :3] / np.maximum(alpha, 1e-6), 0.0)
        return np.concatenate([np.clip(rgb, 0, 1), np.clip(alpha, 0, 1)], axis=2)


def shift(a, dx, dy):
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    xs0, xd0 = (0, dx) if dx >= 0 else (-dx, 0)
    ys0, yd0 = (0, dy) if dy >= 0 else (-dy, 0)
    cw, ch = w - abs(dx), h - abs(dy)
    if cw > 0 and ch > 0:
        out[yd0:yd0 + ch, xd0:xd0 + cw] = a[ys0:ys0 + ch, xs0:xs0 + cw]
    return out


def to_uint8(rgba, dither_seed=None):
    """Float [0, 1] image to uint8, with optional tiny ordered noise against banding."""
    v = rgba * 255.0
    if dither_seed is not None:
        rng = np.random.default_rng(dither_seed)
        noise = (rng.random(rgba.shape[:2], dtype=np.float32) - 0.5)[..., None]
        if rgba.shape[2] == 4:
            noise = noise * (rgba[..., 3:4] > 0.999)
        v = v + noise
    return np.clip(np.rint(v), 0, 255).astype(np.uint8)


# ---------------------------------------------------------------- text

def text_mask(canvas, text, style, size, cx, cy, tracking=0.0, anchor="mm"):
    """Coverage array (canvas resolution) of `text` centred (or anchored) at (cx, cy).

    size is the font size in output pixels, tracking extra space between
    letters in output pixels.
    """
    ss = canvas.ss
    font = ImageFont.truetype(font_path(style), int(round(size * ss)))
    glyphs = list(text)
    advances = [font.getlength(ch) for ch in glyphs]
    kern_total = font.getlength(text) - sum(advances)
    total = sum(advances) + kern_total + tracking * ss * (len(glyphs) - 1)
    ascent, descent = font.getmetrics()
    H, W = canvas.shape
    img = Image.new("L", (W, H), 0)
    draw = ImageDraw.Draw(img)
    bbox = font.getbbox("H")
    cap_h = bbox[3] - bbox[1]
    if anchor[0] == "l":
        x = cx * ss
    elif anchor[0] == "r":
        x = cx * ss - total
    else:
        x = cx * ss - total / 2.0
    # Vertically centre on the capital height.
    y = cy * ss - bbox[1] - cap_h / 2.0
    if tracking == 0.0:
        draw.text((x, y), text, font=font, fill=255)
    else:
        for ch, adv in zip(glyphs, advances):
            draw.text((x, y), ch, font=font, fill=255)
            x += adv + tracking * ss
    return np.asarray(img, np.float32) / 255.0


def text_width(text, style, size, tracking=0.0):
    font = ImageFont.truetype(font_path(style), int(round(size * 8)))
    return font.getlength(text) / 8.0 + tracking * (len(text) - 1)


# ---------------------------------------------------------------- lighting

def bevel_light(d, width, ss, light=(-0.6, -0.8)):
    """Directional light term in [-1, 1] for an inner bevel of a shape's edge."""
    h = smoothstep(0.0, 1.0, np.clip(-d / width, 0.0, 1.0))
    gy, gx = np.gradient(h * width)
    gx = gx * ss
    gy = gy * ss
    lx, ly = light
    norm = math.hypot(lx, ly)
    return np.clip(-(gx * lx + gy * ly) / norm, -1.0, 1.0)


def angle_field(X, Y, cx, cy):
    """Angle clockwise from 12 o'clock, in radians (-pi, pi]."""
    return np.arctan2(X - cx, -(Y - cy))
