#!/usr/bin/env python3
"""Checks ostrel-text on every output file that Ostrel wrote from the examples and on files of
awkward bytes: the plain text, every --line N, the JSON for waybar, and the exit statuses.

usage: ostrel_text_test.py OSTREL_TEXT OUTPUT_FOLDER
"""
import json
import pathlib
import subprocess
import sys
import tempfile

# Bytes that a template can carry into a file: quotes, backslashes, every control byte but the
# line ends, a lone CR, empty lines, a last line without CR LF, Cyrillic words, code page 866
# graphics.
AWKWARD = {
    "empty.txt": b"",
    "quotes.txt": b'Server "blue" up \\ 5 \xe7\xa0\xe1\xae\xa2\r\n\\"\\\\n\r\n',
    "controls.txt": bytes(c for c in range(0x20) if c not in (0x0A, 0x0D)) + b"\x7f\r\n",
    "lone cr.txt": b"a\rb\r\n\r\n\r\nlast\xdb\xb0 without line end",
    "blank last.txt": b"first\r\n\r\n",
}


def run(command, *args):
    return subprocess.run([command, *args], capture_output=True, timeout=30)


def expected_lines(data):
    """The lines of an Ostrel file as text: code page 866 decoded, the CR of each CR LF dropped."""
    lines = data.decode("cp866").split("\n")
    if lines[-1] == "":
        lines.pop()
    return [line[:-1] if line.endswith("\r") else line for line in lines]


def check_file(command, path, failures):
    data = path.read_bytes()
    lines = expected_lines(data)
    # A last line without a line end (Ostrel never writes one) is printed without one too.
    ends = ["\n"] * len(lines)
    if data and not data.endswith(b"\n"):
        ends[-1] = ""
    plain = run(command, str(path))
    text = "".join(line + end for line, end in zip(lines, ends))
    if plain.returncode != 0 or plain.stdout.decode() != text:
        failures.append(f"{path.name}: printed {plain.stdout!r} (status {plain.returncode}),"
                        f" expected {text.encode()!r}")
    for number in range(1, len(lines) + 2):
        one = run(command, "--line", str(number), str(path))
        want = lines[number - 1] + ends[number - 1] if number <= len(lines) else ""
        if one.returncode != 0 or one.stdout.decode() != want:
            failures.append(f"{path.name}: --line {number} printed {one.stdout!r}, expected"
                            f" {want.encode()!r}")
        line_option = ["--line", str(number)] if number > 1 else []
        shown = run(command, "--json", *line_option, str(path))
        want = {"text": lines[number - 1] if number <= len(lines) else "",
                "tooltip": "\n".join(lines)}
        try:
            got = json.loads(shown.stdout.decode())
        except (ValueError, UnicodeDecodeError) as error:
            got = f"no JSON ({error}): {shown.stdout!r}"
        if shown.returncode != 0 or got != want or shown.stdout.count(b"\n") != 1:
            failures.append(f"{path.name}: --json {' '.join(line_option)} gave {got!r}"
                            f" (status {shown.returncode}), expected {want!r}")


def check_usage(command, folder, failures):
    existing = str(folder / "quotes.txt")
    cases = [  # arguments, exit status, something standard output must hold
        (["--help"], 0, b"Usage: ostrel-text"),
        ([str(folder / "no such file.txt")], 1, b""),
        ([str(folder)], 1, b""),
        (["--json", str(folder / "no such file.txt")], 1, b""),
        ([], 2, b""),
        ([existing, existing], 2, b""),
        (["--line"], 2, b""),
        (["--line", "0", existing], 2, b""),
        (["--line", "01", existing], 2, b""),
        (["--line", "-1", existing], 2, b""),
        (["--line", "x", existing], 2, b""),
        (["--line", "1234567890", existing], 2, b""),
        (["--lines", "1", existing], 2, b""),
        (["--line=2", existing], 0, b'\\"\\\\n\n'),
    ]
    for arguments, status, output in cases:
        done = run(command, *arguments)
        wrong = done.returncode != status or (output not in done.stdout if output else done.stdout)
        if wrong or (status != 0 and not done.stderr.startswith(b"ostrel-text: ")):
            failures.append(f"ostrel-text {' '.join(arguments)}: status {done.returncode},"
                            f" printed {done.stdout!r}, said {done.stderr!r}; expected status"
                            f" {status}" + (f" and {output!r}" if output else ""))


def main():
    command, outputs = sys.argv[1], pathlib.Path(sys.argv[2])
    files = [p for p in sorted(outputs.iterdir()) if p.is_file() and p.suffix != ".ctl"]
    if not files:
        sys.exit(f"no output files in {outputs}")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        for name, data in AWKWARD.items():
            (folder / name).write_bytes(data)
        for path in files + sorted(folder.iterdir()):
            check_file(command, path, failures)
        check_usage(command, folder, failures)
    if failures:
        sys.exit("ostrel-text is wrong:\n" + "\n".join(failures))
    print(f"ostrel-text: right on {len(files)} example output files and {len(AWKWARD)} awkward"
          " ones, with every --line, with --json, and with wrong usage")


if __name__ == "__main__":
    main()
