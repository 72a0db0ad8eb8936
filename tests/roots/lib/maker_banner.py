"""Draws a maker's background picture for the main window: red where ours is
teal, so that a screenshot tells the two skins apart.

usage: /usr/bin/python3 maker_banner.py OURS.png OUT.png

OUT has the size of OURS: a red gradient over the upper two thirds, with a
few lighter circles, and white below, where the controls sit. Debian's
python3-cairo draws it.
"""

import math
import sys

import cairo


def main():
    if len(sys.argv) != 3:
        print(__doc__.splitlines()[3].strip(), file=sys.stderr)
        return 2
    ours = cairo.ImageSurface.create_from_png(sys.argv[1])
    width, height = ours.get_width(), ours.get_height()
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    context = cairo.Context(surface)
    context.set_source_rgb(1, 1, 1)
    context.paint()
    band = height * 2 // 3
    gradient = cairo.LinearGradient(0, 0, width, band)
    gradient.add_color_stop_rgb(0, 0.55, 0.05, 0.08)
    gradient.add_color_stop_rgb(1, 0.90, 0.25, 0.15)
    context.rectangle(0, 0, width, band)
    context.set_source(gradient)
    context.fill()
    for index in range(6):
        context.arc(60 + index * 110, 40 + (index % 3) * 50, 18 + index * 4, 0, 2 * math.pi)
        context.set_source_rgba(1, 0.85, 0.8, 0.25)
        context.fill()
    surface.write_to_png(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
