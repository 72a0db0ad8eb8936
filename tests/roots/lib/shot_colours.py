"""What a screenshot shows in one rectangle: how many colours, and their mean.

usage: /usr/bin/python3 shot_colours.py PNG X Y WIDTH HEIGHT

Prints "colours N mean R G B" (0-255 each). A window that was never painted,
or painted in one flat colour, has a handful of colours; a drawn skin has
hundreds (gradients, images, text). Debian's python3-cairo reads the PNG.
"""

import sys

import cairo


def main():
    if len(sys.argv) != 6:
        print(__doc__.splitlines()[2].strip(), file=sys.stderr)
        return 2
    surface = cairo.ImageSurface.create_from_png(sys.argv[1])
    x, y, width, height = (int(value) for value in sys.argv[2:])
    x, y = max(x, 0), max(y, 0)
    width = min(width, surface.get_width() - x)
    height = min(height, surface.get_height() - y)
    if width <= 0 or height <= 0:
        print("the rectangle lies outside the screenshot", file=sys.stderr)
        return 1
    data = surface.get_data()
    stride = surface.get_stride()
    colours = set()
    sums = [0, 0, 0]
    for row in range(y, y + height):
        line = bytes(data[row * stride + x * 4:row * stride + (x + width) * 4])
        for offset in range(0, len(line), 4):
            # Cairo's ARGB32 in memory on a little-endian machine: B G R A.
            blue, green, red = line[offset], line[offset + 1], line[offset + 2]
            colours.add((red, green, blue))
            sums[0] += red
            sums[1] += green
            sums[2] += blue
    count = width * height
    print("colours %d mean %d %d %d" % (len(colours), sums[0] // count, sums[1] // count, sums[2] // count))
    return 0


if __name__ == "__main__":
    sys.exit(main())
