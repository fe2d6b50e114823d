#!/usr/bin/env python3
"""The text of the README picture, as headless Chromium renders the scene that
scripts/make-screenshot serves: the web page of examples/web in an iframe, and a status bar whose
items name the file and line they show (data-file, data-line) or the clock (data-clock).

  picture_test.py write SCENE_URL PNG
      keeps that text in the picture, as its PNG Description (an iTXt chunk)
  picture_test.py check SCENE_URL PNG OUTPUT_FOLDER CLOCK
      compares the text with the output files of the scene (what Ostrel wrote on the picture's
      day) and the clock with CLOCK, and the Description of the picture with the text, so that
      a picture made from older examples, or from a page that shows them wrong, fails
"""
import html.parser
import pathlib
import struct
import sys
import urllib.parse
import zlib

from web_page_test import ShownText, dump_dom, file_lines

KEYWORD = b"Description"


class Scene(html.parser.HTMLParser):
    """The iframe's address and the bar's items of the scene page."""

    def __init__(self):
        super().__init__()
        self.frame = None
        self.items = []
        self._item = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "iframe":
            self.frame = attrs["src"]
        elif tag == "span" and ("data-file" in attrs or "data-clock" in attrs):
            self._item = [attrs.get("data-file"), attrs.get("data-line"), ""]
            self.items.append(self._item)

    def handle_data(self, data):
        if self._item is not None:
            self._item[2] += data

    def handle_endtag(self, tag):
        if tag == "span":
            self._item = None


def rendered(scene_url):
    """The scene's bar items and the widget's sections, as Chromium renders them."""
    scene = Scene()
    scene.feed(dump_dom(scene_url))
    widget = ShownText()
    widget.feed(dump_dom(urllib.parse.urljoin(scene_url, scene.frame)))
    return scene.items, widget.files


def as_text(items, files):
    lines = []
    for name, rows in files.items():
        lines.append(name)
        lines += [f"  {text}" for _, text in rows]
    lines.append("status bar: " + " | ".join(text for _, _, text in items))
    return "\n".join(lines) + "\n"


def chunks(png):
    position = 8
    while position < len(png):
        length, kind = struct.unpack(">I4s", png[position:position + 8])
        yield position, kind, png[position + 8:position + 8 + length]
        position += 12 + length


def description(png):
    for _, kind, data in chunks(png):
        if kind == b"iTXt" and data.startswith(KEYWORD + b"\0"):
            return data.split(b"\0", 5)[5].decode()
    return None


def with_description(png, text):
    """The PNG with text as its only Description, right after the header chunk."""
    kept = b"".join(png[position:position + 12 + len(data)] for position, kind, data in chunks(png)
                    if not (kind == b"iTXt" and data.startswith(KEYWORD + b"\0")))
    data = KEYWORD + b"\0\0\0\0\0" + text.encode()
    chunk = struct.pack(">I4s", len(data), b"iTXt") + data
    chunk += struct.pack(">I", zlib.crc32(chunk[4:]))
    header_end = 8 + 12 + struct.unpack(">I", png[8:12])[0]
    return png[:8] + kept[:header_end - 8] + chunk + kept[header_end - 8:]


def failures(items, files, outputs, clock):
    def lines(name):
        return file_lines(outputs / name)
    found = []
    for name, rows in files.items():
        if rows != [["line", line] for line in lines(name)]:
            found.append(f"the web page shows {rows!r} for {name}, which holds {lines(name)!r}")
    if not files:
        found.append("the web page shows no file")
    for name, line, text in items:
        meant = clock if name is None else (lines(name) + [""] * int(line))[int(line) - 1]
        if text != meant:
            found.append(f"the status bar shows {text!r} for {name or 'the clock'}, not {meant!r}")
    return found


def main():
    command, scene_url, png_path = sys.argv[1:4]
    png_path = pathlib.Path(png_path)
    items, files = rendered(scene_url)
    text = as_text(items, files)
    if command == "write":
        png_path.write_bytes(with_description(png_path.read_bytes(), text))
        return
    found = failures(items, files, pathlib.Path(sys.argv[4]), sys.argv[5])
    kept = description(png_path.read_bytes())
    if kept != text:
        kept = kept or "(no Description)\n"
        found.append(f"{png_path} shows other text than the examples give today on its day (make"
                     f" it again with scripts/make-screenshot):\n--- it shows\n{kept}--- they"
                     f" give\n{text}---")
    if found:
        sys.exit("the README picture is wrong:\n" + "\n".join(found))
    print(f"README picture: the page and the bar show the texts of its day"
          f" ({sum(map(len, files.values()))} lines, {len(items)} bar items), and so does"
          f" {png_path.name}")


if __name__ == "__main__":
    main()
