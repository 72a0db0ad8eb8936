#!/usr/bin/python3
"""Checks the skin package sources in skin/ without building anything.

  tools/skin-art/check_skin.py [--measure]

- every XML file parses;
- the package holds every file it must, images in their exact sizes;
- every image a layout names exists (both separators, any letter case);
- each language file has the keys of the English one (the Chinese file:
  no slide captions, only the first fourteen message texts), with the same
  inline markup tags in the same order and the same printf placeholders;
- configure/configure.xml holds its keys in order, every address under
  the .example domain;
- License.xml holds the eight licence holders.
With --measure (needs python3-gi with Pango), it also lays out each licence
text 590 pixels wide with the fonts of the main window and prints its height
next to the height the window gives it.
Exits 1 when a check fails.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.normpath(os.path.join(HERE, "..", "..", "skin"))

LANGUAGES = ("english", "japanese", "chinese", "spanish", "german", "french", "russian", "portuguese")
LICENCE_HEIGHT = {"english": 1095, "japanese": 1095, "chinese": 1590, "spanish": 1165, "german": 1210,
                  "french": 1135, "russian": 1150, "portuguese": 1070}

IMAGES = {"skin/waiting.png": (320, 320), "skin/logo.png": (136, 110), "skin/logo_running.png": (188, 56),
          "skin/backgroud.png": (650, 360), "skin/backgroud_complete.png": (650, 360),
          "skin/bg_setting.png": (650, 200), "skin/bg_message.png": (650, 200),
          "skin/btn_install.png": (800, 40), "skin/btn_start_now.png": (800, 40),
          "skin/btn_browse.png": (440, 28), "skin/btn_min.png": (440, 28), "skin/btn_yes.png": (440, 28),
          "skin/btn_no.png": (440, 28), "skin/button_close.png": (80, 20), "skin/button_Min.png": (80, 20),
          "skin/checkbox_h.png": (20, 20), "skin/checkbox_p.png": (20, 20),
          "skin/Combo_nor.png": (300, 28), "skin/combo_over.png": (300, 28),
          "skin/bkprogress.png": (590, 6), "skin/progress.png": (590, 6),
          "skin/OptionNormal.png": (6, 6), "skin/OptionSelected.png": (6, 6),
          "skin/message_help.png": (40, 40), "skin/message_exclamation.png": (40, 40),
          "scrollbar.bmp": (42, 108)}
IMAGES.update({"skin/anima/%d.png" % i: (650, 300) for i in range(1, 4)})
IMAGES.update({"skin/gif/%d.png" % i: (320, 320) for i in range(1, 10)})
IMAGES.update({"skin/light_gif/%d.png" % i: (320, 320) for i in range(1, 13)})

LAYOUTS = ("InstallMainWnd.xml", "scrollbar.xml", "InstallSetting.xml", "InstallCustom.xml",
           "InstallFinished.xml", "InstallRunning.xml", "License.xml", "configure/configure.xml",
           "MessageBox.xml", "transWnd.xml")

CONFIG_KEYS = ("Downloader_id", "Software_id", "Site_id", "Language_id", "Software_name", "Software_version",
               "Process_name", "Install_url", "Download_url", "Extra_download_url", "Banner_url",
               "Licensefile_url", "Md5", "Filesize", "ProductSize", "Cnet_download_url", "Md5_extra",
               "product_url_english", "product_url_japanese", "product_url_german", "product_url_russian",
               "product_url_french", "product_url_spanish", "product_url_portuguese")

IMAGE_ATTRIBUTES = ("bkimage", "foreimage", "normalimage", "hotimage", "pushedimage", "disabledimage",
                    "selectedimage", "focusedimage")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL", message)


def image_size(path):
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] == b"\x89PNG\r\n\x1a\n":
        return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")
    if head[:2] == b"BM":
        return int.from_bytes(head[18:22], "little", signed=True), abs(int.from_bytes(head[22:26], "little", signed=True))
    return None


def package_index():
    """Lower-case '/'-path -> real relative path, the way the kit looks files up."""
    index = {}
    for root, _, files in os.walk(SKIN):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), SKIN).replace(os.sep, "/")
            index[rel.lower()] = rel
    return index


def lookup(index, path):
    return index.get(path.replace("\\", "/").lower())


def image_file(value):
    if "=" not in value:
        return value
    m = re.search(r"file='([^']*)'", value) or re.search(r'file="([^"]*)"', value)
    return m.group(1) if m else ""


def parse(rel):
    try:
        return ET.parse(os.path.join(SKIN, rel)).getroot()
    except (ET.ParseError, OSError) as e:
        fail("%s: %s" % (rel, e))
        return None


def check_files(index):
    for rel, size in sorted(IMAGES.items()):
        real = index.get(rel.lower())
        if real != rel:
            fail("missing image %s" % rel)
            continue
        got = image_size(os.path.join(SKIN, rel))
        if got != size:
            fail("%s is %s, wants %s" % (rel, got, size))
    for rel in LAYOUTS + tuple("language/language_%s.xml" % l for l in LANGUAGES):
        if index.get(rel.lower()) != rel:
            fail("missing file %s" % rel)


def check_layouts(index):
    for rel in LAYOUTS:
        root = parse(rel)
        if root is None:
            continue
        for el in root.iter():
            if el.tag == "Include" and not lookup(index, el.get("source", "")):
                fail("%s: Include of a missing file %s" % (rel, el.get("source")))
            for attr in IMAGE_ATTRIBUTES:
                if attr in el.attrib:
                    f = image_file(el.get(attr))
                    if f and not lookup(index, f):
                        fail("%s: %s names a missing image %s" % (rel, attr, f))
            if el.tag == "Default":
                for f in re.findall(r"file='([^']*)'", el.get("value", "")):
                    if not lookup(index, f):
                        fail("%s: Default names a missing image %s" % (rel, f))


MARKUP = re.compile(r"\{/?[a-z](?: [^}]*)?\}")
PLACEHOLDER = re.compile(r"%[-+ #0]*\d*(?:\.\d*)?[sdfu%]")


def language_texts(lang):
    root = parse("language/language_%s.xml" % lang)
    groups = {}
    if root is None:
        return groups
    for group in root.iter("VerticalLayout"):
        if group.get("name") in ("install_page", "message_page"):
            groups[group.get("name")] = [(l.get("name"), l.get("text")) for l in group if l.tag == "Label"]
    return groups


def check_languages():
    english = language_texts("english")
    for lang in LANGUAGES:
        texts = language_texts(lang)
        for group in ("install_page", "message_page"):
            want = english.get(group, [])
            if lang == "chinese":
                want = [(k, v) for (k, v) in want if not k.startswith("anima_text_")]
                if group == "message_page":
                    want = want[:14]
            got = texts.get(group, [])
            if [k for k, _ in got] != [k for k, _ in want]:
                fail("%s %s: keys %s, want %s" % (lang, group, [k for k, _ in got], [k for k, _ in want]))
                continue
            for (key, en), (_, text) in zip(want, got):
                if text is None:
                    fail("%s %s has no text" % (lang, key))
                    continue
                if (en == "") != (text == ""):
                    fail("%s %s: empty where English is not, or the other way" % (lang, key))
                if MARKUP.findall(en) != MARKUP.findall(text):
                    fail("%s %s: markup %s, English %s" % (lang, key, MARKUP.findall(text), MARKUP.findall(en)))
                ph_en, ph = PLACEHOLDER.findall(en), PLACEHOLDER.findall(text)
                if lang == "chinese" and key == "space_need":
                    ph_en = ["%s"]
                if ph_en != ph:
                    fail("%s %s: placeholders %s, English %s" % (lang, key, ph, ph_en))


def check_configuration():
    root = parse("configure/configure.xml")
    if root is None:
        return
    block = [el for el in root.iter("VerticalLayout") if el.get("name") == "Product_config"]
    if len(block) != 1:
        fail("configure.xml: no single Product_config")
        return
    labels = [(l.get("name"), l.get("text", "")) for l in block[0] if l.tag == "Label"]
    if tuple(k for k, _ in labels) != CONFIG_KEYS:
        fail("configure.xml keys %s" % [k for k, _ in labels])
    for key, value in labels:
        m = re.match(r"https?://([^/]+)", value)
        if m and not m.group(1).endswith(".example"):
            fail("configure.xml %s names a host outside .example: %s" % (key, value))


def check_licences():
    root = parse("License.xml")
    if root is None:
        return {}
    holders = {el.get("name"): el.get("text", "") for el in root.iter("RichEdit")}
    for lang in LANGUAGES:
        if not holders.get("license_" + lang):
            fail("License.xml lacks license_" + lang)
    return holders


def measure(holders):
    import gi
    gi.require_version("Pango", "1.0")
    gi.require_version("PangoCairo", "1.0")
    from gi.repository import Pango, PangoCairo

    fonts = {6: ("Times New Roman", 14), 10: ("Tahoma", 18), 11: ("Tahoma", 14), 12: ("Tahoma", 12)}
    context = PangoCairo.FontMap.get_default().create_context()
    for lang in LANGUAGES:
        text = holders.get("license_" + lang, "")
        # plain text and font runs, the way the kit reads the markup
        plain, runs, stack = "", [], [6]
        for token in re.split(r"(\{[^}]*\})", text):
            if token in ("{p}", "{n}"):
                if token == "{n}" or (plain and not plain.endswith("\n")):
                    plain += "\n"
            elif token == "{/p}":
                plain += "\n"
            elif token.startswith("{f "):
                stack.append(int(token[3:-1]))
            elif token == "{/f}":
                stack.pop()
            elif token.startswith("{"):
                continue
            else:
                start = len(plain.encode("utf-8"))
                plain += token
                runs.append((start, len(plain.encode("utf-8")), stack[-1]))
        layout = Pango.Layout.new(context)
        layout.set_width(590 * Pango.SCALE)
        layout.set_wrap(Pango.WrapMode.WORD_CHAR)
        layout.set_text(plain.rstrip("\n"), -1)
        attrs = Pango.AttrList()
        for start, end, font in runs:
            family, size = fonts[font]
            desc = Pango.FontDescription.from_string(family)
            desc.set_absolute_size(size * Pango.SCALE)
            attr = Pango.attr_font_desc_new(desc)
            attr.start_index, attr.end_index = start, end
            attrs.insert(attr)
        layout.set_attributes(attrs)
        height = layout.get_pixel_size()[1]
        mark = "ok" if height <= LICENCE_HEIGHT[lang] else "TOO HIGH"
        print("licence %-10s %5d px of %5d  %s" % (lang, height, LICENCE_HEIGHT[lang], mark))


def main():
    index = package_index()
    check_files(index)
    check_layouts(index)
    check_languages()
    check_configuration()
    holders = check_licences()
    if "--measure" in sys.argv[1:]:
        measure(holders)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
