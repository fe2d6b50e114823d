#!/usr/bin/env python3
"""Loads examples/web/ostrel-widget.html in headless Chromium from a local HTTP server, next to
output files that Ostrel wrote, and compares the text the page shows with the files' text:
code page 866 decoded, CR LF line ends dropped. Then opens it from file://, where a browser
fetches nothing, and looks for the page's note on serving the folder over http.

usage: web_page_test.py PAGE OUTPUT_FOLDER   (CHROMIUM names the browser; default chromium)
"""
import functools
import html.parser
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

# Bytes as Ostrel writes them, with their text written out by hand, so that the decoder is
# checked against more than Python's own code page 866 table: the unit words in every form,
# a bar of each kind, and block glyphs that make good bars.
HAND_CHECKED = {
    "words.txt": (
        b"\xa4\xa5\xad\xec \xa4\xad\xef \xa4\xad\xa5\xa9\r\n"
        b"\xe7\xa0\xe1 \xe7\xa0\xe1\xa0 \xe7\xa0\xe1\xae\xa2\r\n"
        b"\xac\xa5\xe1\xef\xe6 \xac\xa5\xe1\xef\xe6\xa0 \xac\xa5\xe1\xef\xe6\xa5\xa2\r\n",
        ["день дня дней", "час часа часов", "месяц месяца месяцев"],
    ),
    "bars.txt": (
        b"Year 97.53% [###################-]\r\n"
        b"Month [.....................|.........] 9 \xa4\xad\xa5\xa9 left\r\n"
        b"\xdb\xdb\xdb\xb0\xb0 \xb1\xb2 \xc4\xc5\xcd\r\n"
        b"\r\n",
        ["Year 97.53% [###################-]", "Month [.....................|.........] 9 дней left",
         "███░░ ▒▓ ─┼═", ""],
    ),
}


def file_lines(path):
    """The lines of a file Ostrel wrote: code page 866 decoded, each ended by CR LF."""
    text = pathlib.Path(path).read_bytes().decode("cp866")
    return text.split("\r\n")[:-1] if text else []


class ShownText(html.parser.HTMLParser):
    """The lines of each section of the widget, by file name, whether it finished, and the
    text of the widget as a whole."""

    def __init__(self):
        super().__init__()
        self.files = {}
        self.updated = False
        self.text = ""
        self._inside = False
        self._file = None
        self._row = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "main":
            self._inside = True
            self.updated = "data-updated" in attrs
        if tag == "section" and "data-file" in attrs:
            self._file = attrs["data-file"]
            self.files[self._file] = []
        elif tag == "div" and self._file is not None:
            self._row = [attrs.get("class"), ""]
            self.files[self._file].append(self._row)

    def handle_data(self, data):
        if self._inside:
            self.text += data
        if self._row is not None:
            self._row[1] += data

    def handle_endtag(self, tag):
        if tag == "main":
            self._inside = False
        elif tag == "div":
            self._row = None
        elif tag == "section":
            self._file = None


def serve(folder):
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def dump_dom(url):
    """The page's DOM once its fetches have ended, from a headless Chromium of its own."""
    with tempfile.TemporaryDirectory() as profile:
        command = [os.environ.get("CHROMIUM", "chromium"), "--headless", "--disable-gpu",
                   "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                   "--virtual-time-budget=20000", "--dump-dom", url]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium refuses to start as root without it
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        sys.exit(f"chromium failed ({done.returncode}):\n{done.stderr}")
    return done.stdout


def main():
    page, outputs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    expected = {}
    with tempfile.TemporaryDirectory() as served:
        served = pathlib.Path(served)
        shutil.copy(page, served / page.name)
        for output in sorted(outputs.iterdir()):
            if output.is_file() and output.suffix != ".ctl":
                shutil.copy(output, served / output.name)
                expected[output.name] = file_lines(output)
        if not any(any("\u0400" <= c <= "\u04ff" for c in "".join(v)) for v in expected.values()):
            sys.exit(f"no Cyrillic text in Ostrel's files in {outputs}: nothing to check")
        for name, (data, text) in HAND_CHECKED.items():
            (served / name).write_bytes(data)
            expected[name] = text
        every_byte = bytes(range(0x20, 0x100)) + b"\r\n"
        (served / "every-byte.txt").write_bytes(every_byte)
        expected["every-byte.txt"] = [every_byte[:-2].decode("cp866")]

        names = list(expected) + ["missing.txt"]
        server = serve(served)
        try:
            query = urllib.parse.urlencode({"files": ",".join(names)})
            dom = dump_dom(f"http://127.0.0.1:{server.server_port}/{page.name}?{query}")
        finally:
            server.shutdown()

    shown = ShownText()
    shown.feed(dom)
    failures = []
    if not shown.updated:
        failures.append("the page never finished its first refresh (no data-updated)")
    for name, lines in expected.items():
        got = shown.files.get(name)
        if got != [["line", line] for line in lines]:
            failures.append(f"{name}: expected {lines!r}\n  the page shows {got!r}")
    missing = shown.files.get("missing.txt") or [[None, ""]]
    if missing[0][0] != "error" or "404" not in missing[0][1]:
        failures.append(f"missing.txt: expected an error line with 404, the page shows {missing!r}")
    failures += opened_from_a_file(page, outputs)
    if failures:
        sys.exit("the web page shows the wrong text:\n" + "\n".join(failures))
    print(f"web page: {len(expected)} files shown as expected in headless Chromium "
          f"({sum(map(len, expected.values()))} lines), a missing one as an error, and from"
          " file:// the note on serving the folder")


def opened_from_a_file(page, outputs):
    """What is wrong with the page opened from file://, beside the output files."""
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        shutil.copy(page, folder / page.name)
        for output in outputs.iterdir():
            shutil.copy(output, folder / output.name)
        shown = ShownText()
        shown.feed(dump_dom((folder / page.name).as_uri()))
    text = " ".join(shown.text.split())
    failures = []
    if not shown.updated:
        failures.append("from file://, the page never finished its first refresh")
    for words in ("only over http", "python3 -m http.server", "http://127.0.0.1:8866/"):
        if words not in text:
            failures.append(f"from file://, the page does not say {words!r}: it shows {text!r}")
    if shown.files:
        failures.append(f"from file://, the page shows sections {list(shown.files)} beside the"
                        " note")
    return failures


if __name__ == "__main__":
    main()
