#!/usr/bin/env python3
"""Checks the status-bar recipes of examples/statusbars against files that Ostrel wrote: every
command they hold is run as the bar runs it (sh -c, with a home whose ~/ostrel holds the
files) and must print what the recipe means to show, and each file is read by the program it
is for when that program runs here without a display (i3blocks, i3status, conky, bash, and tmux
on a server of its own, seen through a client 120 columns wide); otherwise its syntax is
checked as far as Python can (JSON, INI, the CSS rules that give waybar's modules room).

usage: statusbars_test.py RECIPE_FOLDER OUTPUT_FOLDER OSTREL_TEXT_FOLDER
"""
import configparser
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from web_page_test import file_lines

COMMAND = re.compile(r"ostrel-text((?: --\w+(?: \d+)?)*) ~/ostrel/(\S+)")
# tmux reads a command's output as a format, twice over; the recipe's sed writes each # as four.
# systemd's user manager on Debian 12, without ~/.local/bin.
USER_MANAGER_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
TMUX_ESCAPE = ' | sed "s/\\x23/&&&&/g"'


class Recipes:
    def __init__(self, recipes, outputs, tools):
        self.recipes = recipes
        self.home = pathlib.Path(tempfile.mkdtemp())
        shutil.copytree(outputs, self.home / "ostrel")
        self.tools = tools
        self.environment = dict(os.environ, HOME=str(self.home),
                                PATH=f"{tools}{os.pathsep}{os.environ['PATH']}")
        self.failures = []
        self.commands = 0

    def lines(self, name):
        return file_lines(self.home / "ostrel" / name)

    def meant(self, command):
        """What an ostrel-text command of a recipe is meant to print, from the file itself."""
        found = COMMAND.fullmatch(command.strip().removesuffix("2>/dev/null").strip())
        if not found:
            raise ValueError(f"not an ostrel-text command of one file in ~/ostrel: {command}")
        options, lines = found[1].split(), self.lines(found[2])
        line = int(options[options.index("--line") + 1]) if "--line" in options else None
        if "--json" in options:
            return json.dumps({"text": lines[(line or 1) - 1], "tooltip": "\n".join(lines)})
        shown = [lines[line - 1]] if line else lines
        return "".join(f"{text}\n" for text in shown)

    def run(self, command, where, one_line=False):
        """Runs a command of a recipe as a bar does, and checks what it prints."""
        self.commands += 1
        done = subprocess.run(["sh", "-c", command], capture_output=True, env=self.environment,
                              cwd=self.home, timeout=30)
        printed = done.stdout.decode()
        meant = self.meant(command)
        if "--json" in command:
            printed, meant = json.loads(printed), json.loads(meant)
        if done.returncode != 0 or printed != meant:
            self.fail(where, f"{command!r} printed {printed!r}, meant {meant!r}")
        if one_line and printed.count("\n") != 1:
            self.fail(where, f"{command!r} printed {printed.count(chr(10))} lines; the bar"
                      " shows one of them only")

    def user_manager_environment(self):
        """The environment of a user service after a home install of ostrel-text."""
        installed = self.home / ".local" / "bin"
        installed.mkdir(parents=True, exist_ok=True)
        if not (installed / "ostrel-text").exists():
            (installed / "ostrel-text").symlink_to(self.tools / "ostrel-text")
        return {"HOME": str(self.home), "LANG": "C.UTF-8", "PATH": USER_MANAGER_PATH}

    def fail(self, where, message):
        self.failures.append(f"{where}: {message}")

    def tool(self, name, *arguments, timeout=10, **options):
        """Runs a bar program on a recipe, or None when it is not installed here."""
        if not shutil.which(name):
            print(f"  ({name} is not installed: its recipe is checked without it)")
            return None
        try:
            return subprocess.run([name, *arguments], capture_output=True, text=True,
                                  env=self.environment, timeout=timeout, **options)
        except subprocess.TimeoutExpired as expired:
            return subprocess.CompletedProcess(expired.cmd, None, (expired.stdout or b"").decode(),
                                               (expired.stderr or b"").decode())

    def waybar(self):
        config = json.loads((self.recipes / "waybar.json").read_text())
        modules = [name for name in config if name.startswith("custom/ostrel")]
        listed = sum((config.get(f"modules-{side}", []) for side in ("left", "center", "right")),
                     [])
        roomy = self.roomy_selectors((self.recipes / "waybar.css").read_text())
        for name in modules:
            module = config[name]
            returns_json = module.get("return-type") == "json" and "--json" in module["exec"]
            if name not in listed or not returns_json:
                self.fail("waybar.json", f"{name} is not in the bar, or does not return JSON")
            # waybar names a custom module's widget #custom-NAME.
            if "#" + name.replace("/", "-") not in roomy:
                self.fail("waybar.css", f"no rule gives {name} room beside its neighbours")
            self.run(module["exec"], "waybar.json")

    @staticmethod
    def roomy_selectors(css):
        """The selectors of the rules that set a padding or margin wider than 0 at the sides."""
        roomy = set()
        css = re.sub(r"/\*.*?\*/", "", css, flags=re.S)
        for selectors, body in re.findall(r"([^{}]+)\{([^}]*)\}", css):
            for value in re.findall(r"(?:padding|margin)\s*:\s*([^;]+)", body):
                sizes = value.split()
                sides = sizes[1] if len(sizes) > 1 else sizes[0]
                if re.fullmatch(r"[1-9]\d*(?:\.\d+)?(?:px|em|pt)?", sides):
                    roomy.update(selector.strip() for selector in selectors.split(","))
        return roomy

    def i3blocks(self):
        path = self.recipes / "i3blocks.conf"
        blocks = configparser.ConfigParser(interpolation=None)
        blocks.read(path)
        for name in blocks.sections():
            self.run(blocks[name]["command"], "i3blocks.conf", one_line=True)
        done = self.tool("i3blocks", "-c", str(path), timeout=3)
        if done is not None:
            # The i3bar protocol: a header line, "[", then one JSON array of blocks per update.
            updates = [json.loads(line.lstrip(",")) for line in done.stdout.splitlines()[2:]]
            # i3blocks 1.4 adds a nameless, empty block of the global properties.
            shown = [block.get("full_text") for block in (updates or [[]])[-1] if "name" in block]
            meant = [self.meant(blocks[name]["command"]).rstrip("\n") for name in blocks.sections()]
            if shown != meant:
                self.fail("i3blocks.conf", f"i3blocks shows {shown!r}, meant {meant!r}")

    def i3status(self):
        drop_in = (self.recipes / "i3status-utf8.conf").read_text()
        commands = re.findall(r"^ExecStopPost=-(.*)$", drop_in, re.MULTILINE)
        for command in commands:
            self.commands += 1
            # The user manager runs it in ~/ostrel with its own PATH, after a home install, with
            # %h the home and $$ a $; the line is written into a file there.
            command = command.replace("%h", str(self.home)).replace("$$", "$")
            subprocess.run(shlex.split(command), env=self.user_manager_environment(),
                           cwd=self.home / "ostrel", check=True, timeout=30)
            script = shlex.split(command)[-1]
            source, target = re.fullmatch(r"(?:PATH=\S+; )?ostrel-text --line 1 (\S+) >(\S+)",
                                          script).groups()
            written = (self.home / "ostrel" / target).read_text()
            if written != self.lines(source)[0] + "\n":
                self.fail("i3status-utf8.conf", f"{target} holds {written!r}")
        config = self.home / "i3status.conf"
        config.write_text('general {\n  output_format = "none"\n  interval = 1\n}\n'
                          + (self.recipes / "i3status.conf").read_text())
        done = self.tool("i3status", "-c", str(config), timeout=2)
        if done is not None:
            paths = re.findall(r'path = "~/ostrel/(\S+)"', config.read_text())
            meant = " | ".join((self.home / "ostrel" / path).read_text().rstrip("\n")
                               for path in paths)
            shown = (done.stdout.splitlines() or [""])[0]
            if shown != meant:
                self.fail("i3status.conf", f"i3status shows {shown!r}, meant {meant!r}")

    def polybar(self):
        config = configparser.ConfigParser(interpolation=None)
        config.read(self.recipes / "polybar.ini")
        for name in config.sections():
            if config[name].get("type") != "custom/script":
                self.fail("polybar.ini", f"[{name}] is no custom/script module")
            self.run(config[name]["exec"], "polybar.ini", one_line=True)

    def tmux(self):
        path = self.recipes / "tmux.conf"
        value = re.search(r"^set -g status-right '(.*)'$", path.read_text(), re.MULTILINE)[1]
        commands = re.findall(r"#\((.*?)\)(?: |$)", value)
        if len(commands) < 2 or not all(command.endswith(TMUX_ESCAPE) for command in commands):
            self.fail("tmux.conf", f"status-right holds no two commands that end in"
                      f" {TMUX_ESCAPE!r}: {value!r}")
        for command in commands:
            self.run(command.removesuffix(TMUX_ESCAPE), "tmux.conf", one_line=True)
        items = [self.meant(command.removesuffix(TMUX_ESCAPE)).rstrip("\n") for command in commands]
        shown = self.tmux_status_line(path, 120, items)
        if shown is not None and not all(item in shown for item in items):
            self.fail("tmux.conf", f"a client 120 columns wide shows {shown!r}, not every one of"
                      f" {items!r} whole")

    def tmux_status_line(self, config, width, items):
        """The status line of a tmux server that reads config, as an attached client of the given
        width shows it once it holds the items, or after 10 seconds. The client runs in the pane
        of a second tmux of that width, which capture-pane reads: it never shows the status line
        of its server's own pane."""
        if not shutil.which("tmux"):
            print("  (tmux is not installed: its recipe is checked without it)")
            return None
        inner, outer = str(self.home / "tmux-recipe"), str(self.home / "tmux-client")
        environment = dict(self.environment, LC_ALL="C.UTF-8")
        environment.pop("TMUX", None)

        def tmux(socket, *arguments):
            return subprocess.run(["tmux", "-u", "-S", socket, *arguments], env=environment,
                                  capture_output=True, text=True, timeout=10)
        try:
            tmux(inner, "-f", str(config), "new-session", "-d", "-s", "ostrel")
            tmux(outer, "-f", os.devnull, "new-session", "-d", "-x", str(width), "-y", "5",
                 f"tmux -u -S {shlex.quote(inner)} attach")
            tmux(outer, "set-option", "-g", "status", "off")
            # The commands of #() run in the background; the line shows their text once done.
            for _ in range(50):
                time.sleep(0.2)
                shown = tmux(outer, "capture-pane", "-p").stdout.rstrip("\n").split("\n")[-1]
                if all(item in shown for item in items):
                    break
            return shown
        finally:
            tmux(outer, "kill-server")
            tmux(inner, "kill-server")

    def conky(self):
        path = self.recipes / "conky.conf"
        text = re.search(r"^conky.text = \[\[\n(.*?)^\]\]$", path.read_text(), re.M | re.S)[1]
        commands = re.findall(r"^\$\{execi \d+ ([^}]*)\}$", text, re.MULTILINE)
        if len(commands) != len(text.splitlines()):
            self.fail("conky.conf", f"not every line of conky.text is an execi: {text!r}")
        for command in commands:
            self.run(command, "conky.conf")
        console = self.home / "conky-console.lua"
        console.write_text(f"dofile({json.dumps(str(path))})\n"
                           "conky.config.out_to_console = true\n"
                           "conky.config.total_run_times = 1\n")
        done = self.tool("conky", "-c", str(console))
        if done is not None:
            meant = "".join(self.meant(command) for command in commands)
            if done.returncode != 0 or done.stdout != meant:
                self.fail("conky.conf", f"conky shows {done.stdout!r}, meant {meant!r}:"
                          f" {done.stderr}")

    def bash(self):
        path = self.recipes / "bashrc"
        command = re.search(r"^PS1='\$\((.*)\) \\\$ '$", path.read_text(), re.MULTILINE)[1]
        self.run(command, "bashrc", one_line=True)
        done = self.tool("bash", "--norc", "-c", 'source "$1" && printf %s "${PS1@P}"', "bash",
                         str(path))
        prompt = "#" if os.geteuid() == 0 else "$"
        meant = self.meant(command).rstrip("\n") + f" {prompt} "
        if done is not None and done.stdout != meant:
            self.fail("bashrc", f"the prompt is {done.stdout!r}, meant {meant!r}: {done.stderr}")


def main():
    recipes = Recipes(pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]),
                      pathlib.Path(sys.argv[3]).resolve())
    try:
        for check in (recipes.waybar, recipes.i3blocks, recipes.i3status, recipes.polybar,
                      recipes.tmux, recipes.conky, recipes.bash):
            try:
                check()
            except (KeyError, TypeError, ValueError, IndexError, OSError,
                    subprocess.SubprocessError) as error:
                recipes.fail(check.__name__, f"{type(error).__name__}: {error}")
    finally:
        shutil.rmtree(recipes.home)
    if recipes.failures:
        sys.exit("the status-bar recipes are wrong:\n" + "\n".join(recipes.failures))
    print(f"status bars: {recipes.commands} commands of the recipes print what they mean to show")


if __name__ == "__main__":
    main()
