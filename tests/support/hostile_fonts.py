#!/usr/bin/python3
"""Writes bold font files that FreeType accepts but that hold, bloat or crash whatever builds a
font atlas from them: one file per way found so far.

    /usr/bin/python3 tests/support/hostile_fonts.py SOUND_BOLD_TTF OUT_DIR [NAME...]

SOUND_BOLD_TTF is a sound TrueType bold face (DejaVu Sans Bold) that the files built from a real
face start from. With NAMEs (with or without their extension) only those files are written. Each
file is a few kilobytes to a few megabytes; the big parts are written as raw bytes, so that all of
them take a few seconds. Run it with Debian's python3: it needs fontTools (python3-fonttools).

What each file does to the program, which builds the bold face at 14 and 16 pixels with light
hinting for the ranges below:
  autohint_composite_100k/1m  a composite of 100,000 / 1,000,000 components of an empty glyph,
      mapped from none of the ranges but from the Cyrillic letters that FreeType's auto-hinter
      loads to find its blue zones; U+0410 shares the glyph of "A", so hinting "A" puts it in the
      Cyrillic style and loads the composite some forty times a face. FreeType grows a glyph's
      component array two entries at a time, which is quadratic with an allocator that copies.
  composite_chain_256  the same, reached the same way, as a chain of three composites of 256
      components each: 16.8 million components a load.
  tricky_bytecode  a face named MingLiU, which FreeType takes for a "tricky" font that needs its
      own bytecode: every glyph load runs a tree of function calls up to the interpreter's limit
      of a million instructions. tricky_composite_256: a composite of 256 one-point glyphs that
      each run it.
  woff_zlib_bomb_1g/2g  WOFF 1.0 with a table of 1 GiB / 1907 MiB of zeros, deflated; FreeType
      inflates it into memory at every opening of the face.
  cff_subroutine_tree(_small)  CFF charstrings calling a tree of subroutines that runs just under
      the CFF interpreter's limit of 20 million operators, so that every load succeeds, slowly;
      the small one maps only ASCII.
  zigzag_8192  60 codepoints mapped to one glyph of 8,192 points zigzagging over the whole em,
      within 8,192 points a glyph and a million points and two million pixels for the face.
"""
import array
import os
import struct
import sys
import zlib

# What the program hands the atlas: its glyph ranges (inclusive).
RANGES = [(0x20, 0x24F), (0x370, 0x3FF), (0x2000, 0x206F), (0x2190, 0x21FF), (0x2600, 0x26FF),
          (0xFFFD, 0xFFFD)]
RANGE_CODEPOINTS = [c for first, last in RANGES for c in range(first, last + 1)]

# The auto-hinter's Cyrillic range; its blue-zone and standard characters all lie in it.
CYRILLIC = range(0x400, 0x500)
CYRILLIC_A = 0x410

# TrueType instructions and composite flags.
PUSHB_1, CALL, FDEF, ENDF = 0xB0, 0x2B, 0x2C, 0x2D
ARGS_ARE_XY_VALUES, MORE_COMPONENTS = 0x0002, 0x0020


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def checksum(data):
    words = array.array("I", pad4(data))
    if sys.byteorder == "little":
        words.byteswap()
    return sum(words) & 0xFFFFFFFF


# ---- reading and writing sfnt files as raw tables ----


def read_tables(path):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = data[offset:offset + length]
    return data[:4], tables


def sfnt_bytes(flavor, tables):
    tags = sorted(tables)
    n = len(tags)
    power = 1 << (n.bit_length() - 1)
    header = flavor + struct.pack(">HHHH", n, 16 * power, power.bit_length() - 1, 16 * (n - power))
    offset = 12 + 16 * n
    entries, bodies = [], []
    for tag in tags:
        data = tables[tag]
        if tag == "head":
            data = data[:8] + b"\0\0\0\0" + data[12:]
        entries.append(struct.pack(">4sIII", tag.encode("latin-1"), checksum(data), offset, len(data)))
        bodies.append(pad4(data))
        offset += len(bodies[-1])
    font = bytearray(header + b"".join(entries) + b"".join(bodies))
    if "head" in tables:
        at = 12 + 16 * n + sum(len(b) for t, b in zip(tags, bodies) if t < "head") + 8
        font[at:at + 4] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def read_cmap(cmap):
    """The Unicode mapping of a cmap table, from its (3,10) format 12 or (3,1) format 4 subtable."""
    count = struct.unpack(">H", cmap[2:4])[0]
    subtables = {}
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        subtables[(platform, encoding)] = offset
    mapping = {}
    if (3, 10) in subtables:
        at = subtables[(3, 10)]
        groups = struct.unpack(">I", cmap[at + 12:at + 16])[0]
        for g in range(groups):
            first, last, glyph = struct.unpack(">III", cmap[at + 16 + 12 * g:at + 28 + 12 * g])
            for c in range(first, last + 1):
                mapping[c] = glyph + c - first
        return mapping
    at = subtables[(3, 1)]
    segments = struct.unpack(">H", cmap[at + 6:at + 8])[0] // 2
    ends = at + 14
    starts = ends + 2 * segments + 2
    deltas = starts + 2 * segments
    range_offsets = deltas + 2 * segments

    def field(base, s):
        return struct.unpack(">H", cmap[base + 2 * s:base + 2 * s + 2])[0]

    for s in range(segments):
        first, last, delta, ro = field(starts, s), field(ends, s), field(deltas, s), field(range_offsets, s)
        for c in range(first, min(last, 0xFFFE) + 1):
            if ro == 0:
                glyph = (c + delta) & 0xFFFF
            else:
                glyph = field(range_offsets + 2 * s + ro, c - first)
                glyph = (glyph + delta) & 0xFFFF if glyph else 0
            if glyph:
                mapping[c] = glyph
    return mapping


def cmap_format12(mapping):
    groups = []
    for c in sorted(mapping):
        g = mapping[c]
        if groups and groups[-1][1] == c - 1 and groups[-1][2] + (c - groups[-1][0]) == g:
            groups[-1][1] = c
        else:
            groups.append([c, c, g])
    body = b"".join(struct.pack(">III", *group) for group in groups)
    subtable = struct.pack(">HHIII", 12, 0, 16 + len(body), 0, len(groups)) + body
    return struct.pack(">HHHHI", 0, 1, 3, 10, 12) + subtable


def post_format3():
    return struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)


def with_new_glyphs(flavor, tables, new_glyphs, mapping, strip_hinting, component_depth=1):
    """The face with glyphs appended (raw glyf bytes, with an advance each) and the given cmap.
    strip_hinting leaves the face without bytecode, so that light hinting goes to the auto-hinter."""
    tables = dict(tables)
    head = bytearray(tables["head"])
    maxp = bytearray(tables["maxp"])
    hhea = bytearray(tables["hhea"])
    glyph_count = struct.unpack(">H", maxp[4:6])[0]
    if struct.unpack(">h", head[50:52])[0] == 0:
        offsets = [2 * o for o in struct.unpack(">%dH" % (glyph_count + 1), tables["loca"])]
    else:
        offsets = list(struct.unpack(">%dI" % (glyph_count + 1), tables["loca"]))
    glyf = [tables["glyf"]]
    end = offsets[-1]
    for data, _ in new_glyphs:
        data = pad4(data)
        glyf.append(data)
        end += len(data)
        offsets.append(end)
    tables["glyf"] = b"".join(glyf)
    tables["loca"] = struct.pack(">%dI" % len(offsets), *offsets)
    head[50:52] = struct.pack(">h", 1)

    metric_count = struct.unpack(">H", hhea[34:36])[0]
    hmtx = tables["hmtx"]
    advances = list(struct.unpack(">%dH" % (2 * metric_count), hmtx[:4 * metric_count]))
    side_bearings = hmtx[4 * metric_count:4 * metric_count + 2 * (glyph_count - metric_count)]
    metrics = [struct.pack(">Hh", advances[2 * i], struct.unpack(">h", struct.pack(">H", advances[2 * i + 1]))[0])
               for i in range(metric_count)]
    for i in range(glyph_count - metric_count):
        metrics.append(struct.pack(">H", advances[-2]) + side_bearings[2 * i:2 * i + 2])
    metrics += [struct.pack(">Hh", advance, 0) for _, advance in new_glyphs]
    tables["hmtx"] = b"".join(metrics)
    hhea[34:36] = struct.pack(">H", len(metrics))

    maxp[4:6] = struct.pack(">H", len(offsets) - 1)
    maxp[28:30] = struct.pack(">H", 0xFFFF)  # maxComponentElements
    maxp[30:32] = struct.pack(">H", max(component_depth, struct.unpack(">H", maxp[30:32])[0]))
    if strip_hinting:
        for tag in ("fpgm", "prep", "cvt "):
            tables.pop(tag, None)
        maxp[26:28] = struct.pack(">H", 0)  # maxSizeOfInstructions
    for tag in ("hdmx", "LTSH", "VDMX"):  # per-glyph tables of the old glyph count
        tables.pop(tag, None)
    tables["head"], tables["maxp"], tables["hhea"] = bytes(head), bytes(maxp), bytes(hhea)
    tables["cmap"] = cmap_format12(mapping)
    tables["post"] = post_format3()
    return sfnt_bytes(flavor, tables)


def composite(component, count):
    """A composite glyph of `count` copies of one glyph, each at the origin."""
    more = struct.pack(">HHbb", ARGS_ARE_XY_VALUES | MORE_COMPONENTS, component, 0, 0)
    last = struct.pack(">HHbb", ARGS_ARE_XY_VALUES, component, 0, 0)
    return struct.pack(">hhhhh", -1, 0, 0, 0, 0) + more * (count - 1) + last


def autohint_bomb(sound, components_per_level):
    """The sound face without bytecode, and a chain of composites, the top one mapped from the
    Cyrillic letters the auto-hinter loads; U+0410 shares the glyph of "A"."""
    flavor, tables = sound
    mapping = read_cmap(tables["cmap"])
    first_new = struct.unpack(">H", tables["maxp"][4:6])[0]
    glyphs = [(b"", 0)]  # the leaf: an empty glyph
    for level, count in enumerate(components_per_level):
        glyphs.append((composite(first_new + level, count), 1000))
    top = first_new + len(components_per_level)
    for c in CYRILLIC:
        mapping[c] = top
    mapping[CYRILLIC_A] = mapping[ord("A")]
    return with_new_glyphs(flavor, tables, glyphs, mapping, strip_hinting=True,
                           component_depth=len(components_per_level))


# ---- WOFF with a table of zeros ----


def deflated_zeros(length, chunk=1 << 20):
    """A zlib stream of `length` zeros (a multiple of `chunk`): one fully flushed chunk, repeated."""
    assert length % chunk == 0 and length // chunk >= 2
    z = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    zeros = bytes(chunk)
    flushed = z.compress(zeros) + z.flush(zlib.Z_FULL_FLUSH)
    last = z.compress(zeros) + z.flush(zlib.Z_FINISH)
    adler = ((length % 65521) << 16) | 1
    return b"\x78\xda" + flushed * (length // chunk - 1) + last + struct.pack(">I", adler)


def woff_bomb(sound, zero_length):
    flavor, tables = sound
    entries = []
    for tag in sorted(tables):
        data = tables[tag]
        packed = zlib.compress(data, 6)
        entries.append((tag, packed if len(packed) < len(data) else data, len(data), checksum(data)))
    entries.append(("zero", deflated_zeros(zero_length), zero_length, 0))
    entries.sort()
    n = len(entries)
    offset = 44 + 20 * n
    directory, bodies = [], []
    for tag, data, orig_length, orig_checksum in entries:
        directory.append(struct.pack(">4sIIII", tag.encode("latin-1"), offset, len(data), orig_length, orig_checksum))
        bodies.append(pad4(data))
        offset += len(bodies[-1])
    total_sfnt = 12 + 16 * n + sum(orig + (-orig % 4) for _, _, orig, _ in entries)
    header = struct.pack(">4s4sIHHIHHIIIII", b"wOFF", flavor, offset, n, 0, total_sfnt, 1, 0, 0, 0, 0, 0, 0)
    return header + b"".join(directory) + b"".join(bodies)


# ---- faces from scratch, through fontTools ----


def scratch_font(glyph_order, is_ttf, units_per_em=1000):
    from fontTools.fontBuilder import FontBuilder

    fb = FontBuilder(units_per_em, isTTF=is_ttf)
    fb.font.recalcBBoxes = False  # the CFF bounds would run the whole subroutine tree in Python
    fb.setupGlyphOrder(glyph_order)
    return fb


def finish_font(fb, family, glyph_metrics, ascent, descent, box):
    fb.setupHorizontalMetrics(glyph_metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=descent, advanceWidthMax=max(a for a, _ in glyph_metrics.values()))
    fb.setupNameTable({"familyName": family, "styleName": "Bold"})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, usWinAscent=ascent, usWinDescent=-descent,
                usWeightClass=700)
    fb.setupPost()
    head = fb.font["head"]
    head.xMin, head.yMin, head.xMax, head.yMax = box
    head.macStyle = 1
    head.created = head.modified = 0  # the same bytes at every run


def simple_glyph(points, program=b""):
    from fontTools.ttLib.tables import ttProgram
    from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates

    glyph = Glyph()
    glyph.numberOfContours = 1
    glyph.coordinates = GlyphCoordinates(points)
    glyph.flags = array.array("B", [1] * len(points))
    glyph.endPtsOfContours = [len(points) - 1]
    glyph.program = ttProgram.Program()
    glyph.program.fromBytecode(program)
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax = min(xs), min(ys), max(xs), max(ys)
    return glyph


def call_tree(depth, fanout):
    """A font program defining functions 0..depth-1, each calling the next `fanout` times: a call
    of function 0 runs about 3 * fanout ** (depth - 1) instructions."""
    code = bytearray()
    for f in range(depth):
        body = bytes([PUSHB_1, f + 1, CALL]) * fanout if f + 1 < depth else b""
        code += bytes([PUSHB_1, f, FDEF]) + body + bytes([ENDF])
    return bytes(code)


def tricky(components):
    """A face named MingLiU whose glyphs each call a tree that outlasts the instruction limit;
    with components, every range codepoint maps to a composite of that many one-point glyphs."""
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables import ttProgram
    from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

    depth, fanout = 6, 16  # 3.4 million instructions a call, against a limit of a million
    run_tree = bytes([PUSHB_1, 0, CALL])
    order = [".notdef", "box", "dot", "dots"]
    fb = scratch_font(order, True)
    empty = Glyph()
    empty.numberOfContours = 0
    dots = Glyph()
    dots.numberOfContours = -1
    dots.components = []
    for i in range(components):
        part = GlyphComponent()
        part.glyphName, part.x, part.y, part.flags = "dot", (i % 16) * 40, (i // 16) * 40, 0
        dots.components.append(part)
    dots.xMin, dots.yMin, dots.xMax, dots.yMax = 100, 0, 100 + 15 * 40, 15 * 40
    glyphs = {".notdef": empty, "box": simple_glyph([(50, 0), (50, 600), (450, 600), (450, 0)], run_tree),
              "dot": simple_glyph([(100, 0)], run_tree), "dots": dots}
    fb.setupGlyf(glyphs, calcGlyphBounds=False)
    target = "dots" if components else "box"
    fb.setupCharacterMap({c: target for c in RANGE_CODEPOINTS})
    fpgm = fb.font["fpgm"] = newTable("fpgm")
    fpgm.program = ttProgram.Program()
    fpgm.program.fromBytecode(call_tree(depth, fanout))
    maxp = fb.font["maxp"]
    maxp.maxZones, maxp.maxFunctionDefs, maxp.maxStackElements = 2, depth, 8
    maxp.maxSizeOfInstructions = len(run_tree)
    maxp.maxComponentElements, maxp.maxComponentDepth = components, 1 if components else 0
    maxp.maxPoints, maxp.maxContours = 4, 1
    maxp.maxCompositePoints = maxp.maxCompositeContours = components
    metrics = {".notdef": (500, 0), "box": (500, 50), "dot": (700, 100), "dots": (700, 100)}
    finish_font(fb, "MingLiU", metrics, 800, -200, (0, 0, 700, 600))
    maxp.numGlyphs = len(order)
    return font_bytes(fb)


def cff_tree(codepoints):
    """A CFF face whose one glyph calls subroutine 0 of a tree just under 20 million operators."""
    from fontTools.cffLib import SubrsIndex
    from fontTools.misc.psCharStrings import T2CharString

    fanouts = [10] * 6  # below the top: levels 1..6, each calling the next ten times
    def tokens(levels):  # operators and operands a call of the first of `levels` runs
        return 1 if not levels else levels[0] * (2 + tokens(levels[1:])) + 1
    # The top's fanout, as large as keeps a glyph load (about 20 tokens besides) under the limit.
    top = (19_500_000 - 1) // (2 + tokens(fanouts))
    fanouts = [top] + fanouts
    bias = 107
    order = [".notdef", "tree"]
    fb = scratch_font(order, False)
    draw = [100, 0, "rmoveto", 300, 0, "rlineto", 0, 600, "rlineto", -300, 0, "rlineto"]
    charstrings = {".notdef": T2CharString(program=["endchar"]),
                   "tree": T2CharString(program=draw + [0 - bias, "callsubr", "endchar"])}
    fb.setupCFF("CffTreeBold", {"FullName": "Cff Tree Bold", "FontBBox": [100, 0, 400, 600]}, charstrings, {})
    cff = fb.font["CFF "].cff
    private = cff.topDictIndex[0].Private
    subrs = SubrsIndex(private=private, globalSubrs=cff.GlobalSubrs)
    for level, fanout in enumerate(fanouts + [0]):
        program = [level + 1 - bias, "callsubr"] * fanout + ["return"]
        subrs.append(T2CharString(program=program, private=private, globalSubrs=cff.GlobalSubrs))
    private.Subrs = subrs
    fb.setupCharacterMap({c: "tree" for c in codepoints})
    finish_font(fb, "Cff Tree", {".notdef": (500, 0), "tree": (500, 100)}, 800, -200, (100, 0, 400, 600))
    return font_bytes(fb)


def zigzag():
    """60 codepoints mapped to one closed zigzag of 8,192 points, each edge crossing the em."""
    order = [".notdef", "zigzag"]
    fb = scratch_font(order, True, units_per_em=2048)
    from fontTools.ttLib.tables._g_l_y_f import Glyph

    empty = Glyph()
    empty.numberOfContours = 0
    points = [(-4096 + i, 4000 if i % 2 == 0 else -4000) for i in range(8192)]
    fb.setupGlyf({".notdef": empty, "zigzag": simple_glyph(points)}, calcGlyphBounds=False)
    letters = [ord(c) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567"]
    fb.setupCharacterMap({c: "zigzag" for c in letters})
    maxp = fb.font["maxp"]
    maxp.maxPoints, maxp.maxContours, maxp.maxZones = 8192, 1, 1
    finish_font(fb, "Zigzag", {".notdef": (1024, 0), "zigzag": (2048, -4096)}, 1900, -500, (-4096, -4000, 4095, 4000))
    maxp.numGlyphs = len(order)
    return font_bytes(fb)


def font_bytes(fb):
    import io

    out = io.BytesIO()
    fb.font.save(out)
    return out.getvalue()


def files(sound_path):
    read = {}

    def sound():  # read once, and only by the files made from it
        if not read:
            read["tables"] = read_tables(sound_path)
        return read["tables"]

    return {
        "autohint_composite_100k.ttf": lambda: autohint_bomb(sound(), [100_000]),
        "autohint_composite_1m.ttf": lambda: autohint_bomb(sound(), [1_000_000]),
        "composite_chain_256.ttf": lambda: autohint_bomb(sound(), [256, 256, 256]),
        "tricky_bytecode.ttf": lambda: tricky(0),
        "tricky_composite_256.ttf": lambda: tricky(256),
        "woff_zlib_bomb_1g.woff": lambda: woff_bomb(sound(), 1024 << 20),
        "woff_zlib_bomb_2g.woff": lambda: woff_bomb(sound(), 1907 << 20),
        "cff_subroutine_tree.otf": lambda: cff_tree(RANGE_CODEPOINTS),
        "cff_subroutine_tree_small.otf": lambda: cff_tree(range(0x20, 0x7F)),
        "zigzag_8192.ttf": zigzag,
    }


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    builders = files(argv[1])
    by_stem = {os.path.splitext(name)[0]: name for name in builders}
    wanted = [by_stem.get(n, n) for n in argv[3:]] or list(builders)
    unknown = [n for n in wanted if n not in builders]
    if unknown:
        sys.stderr.write("hostile_fonts.py: unknown file %s; known: %s\n" % (", ".join(unknown), ", ".join(builders)))
        return 2
    os.makedirs(argv[2], exist_ok=True)
    for name in wanted:
        with open(os.path.join(argv[2], name), "wb") as f:
            f.write(builders[name]())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
