#!/usr/bin/env python3
"""Writes the program's embedded assets into assets/: the window icon, the trophy image and the
four game sounds. Standard library only, and deterministic: running it twice gives the same bytes.

    python3 tools/make_assets.py [output-dir]
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# PNG and ICO


def png_bytes(width, height, rgba, level=9):
    """rgba: bytes of width*height*4, row-major, straight alpha; level: zlib's, 0 stores."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    stride = width * 4
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter: none
        raw += rgba[y * stride:(y + 1) * stride]
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), level)) +
            chunk(b"IEND", b""))


def ico_bytes(images):
    """images: list of (size, png bytes); every entry stored as PNG, 32 bits per pixel."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = bytearray()
    payload = bytearray()
    for size, png in images:
        dim = 0 if size >= 256 else size  # 0 stands for 256 in the directory
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(png), offset + len(payload))
        payload += png
    return header + bytes(entries) + bytes(payload)


def render(width, height, shade, samples=4):
    """Supersampled rendering: shade(u, v) -> (r, g, b, a) floats in [0, 1], u and v in [0, 1]."""
    out = bytearray(width * height * 4)
    n = samples * samples
    for y in range(height):
        for x in range(width):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / width
                    v = (y + (sy + 0.5) / samples) / height
                    cr, cg, cb, ca = shade(u, v)
                    # Accumulate premultiplied so that edges blend against transparency correctly.
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            i = (y * width + x) * 4
            if a > 0.0:
                out[i + 0] = round(255 * min(1.0, r / a))
                out[i + 1] = round(255 * min(1.0, g / a))
                out[i + 2] = round(255 * min(1.0, b / a))
            out[i + 3] = round(255 * a / n)
    return bytes(out)


def in_rounded_rect(u, v, x0, y0, x1, y1, radius):
    cx = min(max(u, x0 + radius), x1 - radius)
    cy = min(max(v, y0 + radius), y1 - radius)
    return (u - cx) ** 2 + (v - cy) ** 2 <= radius * radius and x0 <= u <= x1 and y0 <= v <= y1


def icon_shade(u, v):
    # A dark tile holding a red and a cyan square that overlap, as the two half-images of the
    # anaglyph do; where they overlap the light adds up to near white.
    if not in_rounded_rect(u, v, 0.03, 0.03, 0.97, 0.97, 0.18):
        return (0.0, 0.0, 0.0, 0.0)
    red = in_rounded_rect(u, v, 0.17, 0.20, 0.64, 0.67, 0.05)
    cyan = in_rounded_rect(u, v, 0.36, 0.33, 0.83, 0.80, 0.05)
    if red and cyan:
        return (0.96, 0.96, 0.94, 1.0)
    if red:
        return (0.92, 0.16, 0.18, 1.0)
    if cyan:
        return (0.05, 0.80, 0.86, 1.0)
    shade = 0.13 + 0.05 * (1.0 - v)  # a faint top-down gradient
    return (shade * 0.85, shade * 0.92, shade * 1.15, 1.0)


def trophy_shade(u, v):
    # A golden cup: bowl, two handles, stem, and a two-step base, lit from the upper left.
    def gold(light):
        light = min(max(light, 0.0), 1.0)
        return (0.62 + 0.38 * light, 0.42 + 0.45 * light, 0.05 + 0.35 * light ** 2, 1.0)

    cx = 0.5
    dx = u - cx
    # Bowl: rim at v = 0.12, a half-ellipse down to v = 0.58.
    if 0.12 <= v <= 0.58:
        half = 0.30 * math.sqrt(max(0.0, 1.0 - ((v - 0.12) / 0.46) ** 2)) if v > 0.30 else 0.30
        if abs(dx) <= half:
            light = 0.85 - 1.3 * (dx / 0.30 + 0.35) ** 2 * 0.5 - 0.25 * (v - 0.12)
            if v < 0.16:
                light += 0.25  # the rim catches the light
            return gold(light)
    # Handles: rings on both sides of the bowl.
    for side in (-1.0, 1.0):
        hx, hy = cx + side * 0.30, 0.30
        d = math.hypot((u - hx) / 1.0, (v - hy) / 1.15)
        if 0.085 <= d <= 0.135 and side * (u - hx) > -0.01:
            return gold(0.55 - 0.3 * (v - 0.2))
    # Stem.
    if 0.56 <= v <= 0.76:
        t = (v - 0.56) / 0.20
        half = 0.045 + 0.02 * t * t
        if abs(dx) <= half:
            return gold(0.7 - 1.5 * abs(dx + 0.02) / 0.07)
    # Base: a narrow collar and a wide foot.
    if 0.76 <= v <= 0.81 and abs(dx) <= 0.13:
        return gold(0.8 - abs(dx + 0.05) * 2.5)
    if in_rounded_rect(u, v, 0.24, 0.81, 0.76, 0.92, 0.03):
        return gold(0.6 - abs(dx + 0.08) * 1.6 - (v - 0.81) * 2.0)
    return (0.0, 0.0, 0.0, 0.0)


# ---------------------------------------------------------------------------------------------
# WAV


def riff_chunk(kind, data):
    body = kind + struct.pack("<I", len(data)) + data
    return body + (b"\x00" if len(data) % 2 else b"")  # chunks are padded to even sizes


def fmt_chunk(tag, channels, rate, bits):
    block = channels * bits // 8
    return riff_chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits))


def info_list(fields):
    body = b"INFO"
    for kind, text in fields:
        body += riff_chunk(kind, text.encode("ascii") + b"\x00")
    return riff_chunk(b"LIST", body)


def id3_chunk(size, title, artist=None, picture=None):
    """An `id3 ` chunk holding an ID3v2.3 tag of `size` bytes, its 10-byte header included: the
    frames, then the zero padding that the tag format allows after them."""

    def frame(kind, data):
        return kind + struct.pack(">I", len(data)) + b"\x00\x00" + data

    frames = frame(b"TIT2", b"\x00" + title.encode("latin-1"))
    if artist is not None:
        frames += frame(b"TPE1", b"\x00" + artist.encode("latin-1"))
    if picture is not None:
        frames += frame(b"APIC", b"\x00image/png\x00\x03cover\x00" + picture)
    tag_size = size - 10  # the tag's own size leaves out its 10-byte header
    if tag_size < len(frames):
        raise SystemExit(f"an ID3 tag of {size} bytes cannot hold {len(frames) + 10}")
    frames += b"\x00" * (tag_size - len(frames))
    synchsafe = bytes([(tag_size >> shift) & 0x7F for shift in (21, 14, 7, 0)])
    return riff_chunk(b"id3 ", b"ID3\x03\x00\x00" + synchsafe + frames)


def pcm16(samples):
    return b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767)))) for s in samples)


def float32(samples):
    return b"".join(struct.pack("<f", s) for s in samples)


def wave(size, chunks):
    """The file of the chunks, which must come to `size` bytes."""
    body = b"WAVE" + b"".join(chunks)
    data = b"RIFF" + struct.pack("<I", len(body)) + body
    if len(data) != size:
        raise SystemExit(f"a sound of {len(data)} bytes where {size} are wanted")
    return data


def room(size, chunks):
    """What a file of `size` bytes leaves, after the RIFF header and `chunks`, for one more chunk
    with its 8-byte header and pad byte."""
    return size - 12 - sum(len(c) for c in chunks)


def envelope(t, attack, decay):
    return min(1.0, t / attack) * math.exp(-t / decay)


def tail_fade(i, frames, length=64):
    # The last few frames go to silence so that no sound ends on a click.
    left = frames - 1 - i
    return 1.0 if left >= length else left / length


# The file sizes are fixed, so each sound has one chunk of metadata whose length takes up the
# rest: the ID3 tag's padding, the junk chunk, the extra-data chunk or the sampler's own data.


def wall_bounce():
    size, rate, frames = 28168, 48000, 7005
    samples = []
    for i in range(frames):
        t = i / rate
        s = 0.30 * envelope(t, 0.0015, 0.022) * math.sin(2 * math.pi * 1850 * t)
        s += 0.12 * envelope(t, 0.0008, 0.010) * math.sin(2 * math.pi * 3700 * t)
        s *= tail_fade(i, frames)
        samples += [s * 0.95, s]  # a touch wider on the right
    chunks = [
        fmt_chunk(1, 2, rate, 16),
        riff_chunk(b"data", pcm16(samples)),
        info_list([(b"INAM", "rebond sur le mur")]),
    ]
    return wave(size, chunks + [id3_chunk(room(size, chunks) - 8, "rebond", "Quorvane")])


def paddle_hit(picture):
    size, rate, frames = 849928, 44100, 32734
    samples = []
    for i in range(frames):
        t = i / rate
        pitch = 880 * (1.0 + 0.25 * math.exp(-t / 0.012))  # a quick downward chirp gives the "pock"
        phase = 2 * math.pi * pitch * t
        s = 0.42 * envelope(t, 0.002, 0.075) * math.sin(phase)
        s += 0.16 * envelope(t, 0.001, 0.030) * math.sin(2.01 * phase)
        s += 0.05 * envelope(t, 0.004, 0.220) * math.sin(0.5 * phase)  # a soft body under it
        s *= tail_fade(i, frames)
        samples += [s, s * 0.97]
    # A tag bigger than the sound itself, as a cover picture can make it.
    chunks = [
        fmt_chunk(3, 2, rate, 32),
        riff_chunk(b"data", float32(samples)),
        info_list([(b"INAM", "renvoi de la raquette"), (b"ISFT", "make_assets.py")]),
        id3_chunk(587786, "raquette", "Quorvane", picture),
    ]
    return wave(size, [riff_chunk(b"JUNK", b"\x00" * (room(size, chunks) - 8))] + chunks)


def miss():
    size, rate, frames = 93720, 76194, 46673
    samples = []
    phase = 0.0
    for i in range(frames):
        t = i / rate
        pitch = 560 * math.exp(-t * 1.45)  # a falling tone, about an octave and a quarter
        phase += 2 * math.pi * pitch / rate
        env = min(1.0, t / 0.01) * (1.0 - t / (frames / rate)) ** 1.5
        s = 0.38 * env * (math.sin(phase) + 0.25 * math.sin(2 * phase))
        samples.append(s * tail_fade(i, frames))
    cue = struct.pack("<I", 1) + struct.pack("<II4sIII", 1, 0, b"data", 0, 0, 0)
    chunks = [
        fmt_chunk(1, 1, rate, 16),
        riff_chunk(b"data", pcm16(samples)),
        info_list([(b"INAM", "balle perdue"), (b"ICMT", "un ton descendant")]),
        riff_chunk(b"cue ", cue),
    ]
    charset = riff_chunk(b"CSET", struct.pack("<HHHH", 1252, 0, 0, 0))
    extra = room(size, chunks + [charset]) - 9  # odd: the reader must skip its pad byte
    return wave(size, chunks + [riff_chunk(b"xtra", bytes(i % 256 for i in range(extra))), charset])


def level_up():
    size, rate, frames = 303366, 44100, 75797
    notes = [523.25, 659.25, 783.99, 1046.50]  # C5 E5 G5 C6
    step = 0.22
    samples = []
    for i in range(frames):
        t = i / rate
        left = right = 0.0
        for k, f in enumerate(notes):
            start = k * step
            if t < start:
                continue
            d = t - start
            decay = 0.55 if k == len(notes) - 1 else 0.30
            v = 0.22 * envelope(d, 0.004, decay) * (math.sin(2 * math.pi * f * d) +
                                                    0.3 * math.sin(4 * math.pi * f * d))
            pan = k / (len(notes) - 1)  # the arpeggio walks from left to right
            left += v * (1.0 - 0.35 * pan)
            right += v * (0.65 + 0.35 * pan)
        fade = tail_fade(i, frames, 2048)
        samples += [left * fade, right * fade]
    chunks = [
        fmt_chunk(1, 2, rate, 16),
        riff_chunk(b"data", pcm16(samples)),
        info_list([(b"INAM", "niveau suivant"), (b"ISFT", "make_assets.py")]),
    ]
    loop = struct.pack("<IIIIII", 0, 0, 33075, 66149, 0, 0)
    own = room(size, chunks) - 8 - 36 - len(loop)  # the sampler's own data after its loop
    smpl = struct.pack("<IIIIIIIII", 0, 0, 1000000000 // rate, 72, 0, 0, 0, 1, own) + loop + bytes(own)
    return wave(size, chunks + [riff_chunk(b"smpl", smpl)])


# ---------------------------------------------------------------------------------------------


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    sizes = [16, 24, 32, 48, 64, 128, 256]
    icons = [(s, png_bytes(s, s, render(s, s, icon_shade, 4 if s <= 64 else 2))) for s in sizes]
    write("quorvane.ico", ico_bytes(icons))
    trophy = png_bytes(64, 64, render(64, 64, trophy_shade, 4))
    write("trophy.png", trophy)
    # The cover picture of the paddle sound: the trophy large and stored uncompressed, so that the
    # picture itself fills most of its tag.
    cover = png_bytes(380, 380, render(380, 380, trophy_shade, 2), 0)
    write("wall_bounce.wav", wall_bounce())
    write("paddle_hit.wav", paddle_hit(cover))
    write("miss.wav", miss())
    write("level_up.wav", level_up())


if __name__ == "__main__":
    main()
