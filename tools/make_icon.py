#!/usr/bin/env python3
"""Writes src/resources/fennivar.ico: a 16x16 and a 32x32 image in 256 colours (8 bits a pixel)."""
import struct, sys

def image(size):
    # A palette ramp and a simple emblem: a diamond on a dark square.
    palette = b"".join(struct.pack("<BBBB", i, i // 2, 255 - i, 0) for i in range(256))
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            d = abs(x - size // 2 + 0.5) + abs(y - size // 2 + 0.5)
            row.append(200 if d < size * 0.4 else 30)
        rows.append(bytes(row))
    xor = b"".join(reversed(rows))          # bottom-up
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)        # all opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
    return header + palette + xor + mask

def main(path):
    images = [image(16), image(32)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((16, 32), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/resources/fennivar.ico")
