#!/usr/bin/env python3
"""Draws Pelmar's artwork into assets/ with ImageMagick (Debian package imagemagick):

- logo-windows.png: the 350 x 83 wordmark on the window face grey (240, 240, 240), every
  pixel opaque; the Windows build embeds it.
- logo-linux.png: the same wordmark on a transparent background.
- pelmar.ico: the 64 x 64 application icon in 32-bit colour.

Both logos are stored as 8-bit RGBA (colour type 6) with background-colour, physical-size,
time and comment chunks. Run: python3 tools/make_artwork.py
"""
import pathlib
import struct
import subprocess
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
BLUE = "rgb(43,128,207)"
WIDTH, HEIGHT = 350, 83


def render(args, width, height):
    raw = subprocess.run(["convert", *args, "-depth", "8", "rgba:-"], check=True,
                         capture_output=True).stdout
    assert len(raw) == width * height * 4, (len(raw), width, height)
    return raw


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rgba, width, height, background, comment):
    rows = b"".join(b"\x00" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"bKGD", struct.pack(">HHH", *background))
    png += chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1))  # 96 dpi
    png += chunk(b"tIME", struct.pack(">HBBBBB", 2026, 12, 15, 12, 0, 0))
    png += chunk(b"tEXt", b"Comment\x00" + comment.encode("latin-1"))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def logo(background):
    return render([
        "-size", f"{WIDTH}x{HEIGHT}", f"xc:{background}",
        "-font", "DejaVu-Sans-Bold", "-pointsize", "54", "-fill", BLUE,
        "-gravity", "NorthWest", "-annotate", "+78+2", "Pelmar",
        "-font", "DejaVu-Sans", "-pointsize", "15", "-fill", "rgb(51,51,51)",
        "-gravity", "SouthEast", "-annotate", "+80+4", "Vandoria",
    ], WIDTH, HEIGHT)


def write_ico(path, rgba, size):
    # One 32-bit image: a bottom-up BGRA bitmap and its AND mask.
    pixels = b""
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        bits = bytearray(mask_row)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    path.write_bytes(directory + entry + image)


def icon():
    big = 256
    return render([
        "-size", f"{big}x{big}", "xc:none",
        "-fill", BLUE, "-draw", "roundrectangle 8,8 247,247 44,44",
        "-fill", "white", "-font", "DejaVu-Sans-Bold", "-pointsize", "190",
        "-gravity", "center", "-annotate", "+6-4", "P",
        "-fill", "rgb(240,240,240)", "-draw", "roundrectangle 52,200 204,222 10,10",
        "-resize", "64x64",
    ], 64, 64)


ASSETS.mkdir(exist_ok=True)
write_png(ASSETS / "logo-windows.png", logo("rgb(240,240,240)"), WIDTH, HEIGHT,
          (240, 240, 240), "Pelmar wordmark, Windows variant")
write_png(ASSETS / "logo-linux.png", logo("none"), WIDTH, HEIGHT, (255, 255, 255),
          "Pelmar wordmark, transparent variant")
write_ico(ASSETS / "pelmar.ico", icon(), 64)
print("wrote", ", ".join(p.name for p in sorted(ASSETS.iterdir())))
