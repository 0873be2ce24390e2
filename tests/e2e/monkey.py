"""A seeded random visitor at the real program's window: clicks on the hot spots, Back, the
side pane's bar and anywhere else, drags, and keys (Tab, Shift+Tab, the arrows, Return, Space,
Escape, softer and louder). After every action the program must be alive, its window must still be there, and
the screen must come to one of the known screens (start, Korean selection, English selection,
a playing clip, an error box), the one the action leads to where it leads to one for sure; an
error box is answered with OK. Resident memory, open descriptors and threads are read on the
start screen after the warm-up and at the end, and must be where they were.

The actions depend only on the seed and on the screens shown, never on timing: each step
draws the same four numbers whatever it does with them, so a seed replays its run as far as
the program shows the same screens. Close is never pressed here (the caller closes).

Usage: monkey.py with the options below; exits 1 with the reason on standard error, after
writing the last screenshot (raw RGB) to --shot.
"""

import argparse
import os
import random
import subprocess
import sys
import time

RING = bytes((255, 208, 0))  # the focus ring's bright inner line
SCREEN_TOLERANCE = 4000  # a focus ring's worth of pixels on a picture
KEYS = ["Tab", "shift+Tab", "Left", "Right", "Up", "Down", "Return", "space", "Escape", "minus",
        "plus"]
SELECTIONS = ("korean", "english")
POOLED = "Thread (pooled)"  # what Qt names its thread pools' workers
KNOWN = ("start", "korean", "english", "playback", "error")
LABELS = ["title", "man", "woman", "child", "baby"]
# The controls each screen shows, by click area.
VISIBLE = {
    "start": ["korean", "english", "close"],
    "korean": LABELS + ["back", "close"],
    "english": [name + "_eng" for name in LABELS] + ["back", "close"],
    "playback": ["back", "close"],
}


class Failed(Exception):
    pass


def run(*command, check=True):
    result = subprocess.run(command, capture_output=True, timeout=60)
    if check and result.returncode != 0:
        raise Failed(f"{command[0]} failed: {result.stderr.decode(errors='replace').strip()}")
    return result


def numbers(text):
    return [int(n) for n in text.split()]


class Screen:
    """What the display shows, read from screenshots taken as raw RGB."""

    def __init__(self, args):
        self.width, self.height = numbers(args.size.replace("x", " "))
        self.client = numbers(args.client)[:2]
        self.client_size = numbers(args.client)[2:]
        self.anchor = numbers(args.anchor)
        self.pictures = []
        for name, path, place in args.picture:
            w, h = numbers(run("identify", "-format", "%w %h", path + "[0]").stdout.decode())
            rgb = run("convert", path + "[0]", "-depth", "8", "rgb:-").stdout
            x, y = numbers(place)
            self.pictures.append((name, rgb, w, h, x, y))
        self.shot = b""
        self.shot_path = args.shot

    def take(self):
        self.shot = run("import", "-window", "root", "-depth", "8", "rgb:-").stdout
        if len(self.shot) != self.width * self.height * 3:
            raise Failed(f"a screenshot of {len(self.shot)} bytes, not {self.width}x{self.height}")
        with open(self.shot_path, "wb") as f:
            f.write(self.shot)

    def row(self, x, y, w):
        """w pixels of the last screenshot from client position (x, y)."""
        start = ((self.client[1] + y) * self.width + self.client[0] + x) * 3
        return self.shot[start : start + w * 3]

    def shows(self, rgb, w, h, x, y):
        differing = 0
        for r in range(h):
            seen = self.row(x, y + r, w)
            wanted = rgb[r * w * 3 : (r + 1) * w * 3]
            if seen == wanted:
                continue
            differing += sum(1 for i in range(0, w * 3, 3) if seen[i : i + 3] != wanted[i : i + 3])
            if differing > SCREEN_TOLERANCE:
                return False
        return True

    def classify(self):
        """The screen of the last screenshot, or None while it is none of them (mid-paint)."""
        for name, rgb, w, h, x, y in self.pictures:
            if self.shows(rgb, w, h, x, y):
                return name
        # The playback panel: a bevel line over a plain face along its top, no picture.
        colours = set()
        for r in range(12):
            row = self.row(self.anchor[0], self.anchor[1] + r, 700)
            colours.update(row[i : i + 3] for i in range(0, len(row), 3))
        return "playback" if len(colours) <= 3 else None

    def ring_inside(self, x, y, w, h):
        """Is the focus ring drawn inside the client rectangle?"""
        lit = 0
        for r in range(h):
            row = self.row(x, y + r, w)
            lit += sum(1 for i in range(0, w * 3, 3) if row[i : i + 3] == RING)
        return lit > 20

    def ring_in_spot(self, spot):
        """Is the focus ring drawn inside the click area (DX DY W H from the anchor)?"""
        dx, dy, w, h = spot
        return self.ring_inside(self.anchor[0] + dx, self.anchor[1] + dy, w, h)


class Program:
    """The process and its window."""

    def __init__(self, pid, window):
        self.pid = pid
        self.window = window

    def check_alive(self):
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            raise Failed(f"the program (pid {self.pid}) is gone") from None
        if state in ("Z", "X"):
            raise Failed(f"the program (pid {self.pid}) has ended")
        if run("xprop", "-id", str(self.window), "WM_NAME", check=False).returncode != 0:
            raise Failed(f"the program's window {self.window} is gone")

    def reading(self):
        status = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                status[key] = value.split()
        fds = {}
        for fd in os.listdir(f"/proc/{self.pid}/fd"):
            try:
                fds[fd] = os.readlink(f"/proc/{self.pid}/fd/{fd}")
            except FileNotFoundError:
                pass  # closed while listed
        names = []
        for task in os.listdir(f"/proc/{self.pid}/task"):
            try:
                with open(f"/proc/{self.pid}/task/{task}/comm") as f:
                    names.append(f.read().strip())
            except FileNotFoundError:
                pass  # ended while listed
        clips = sorted(t for t in fds.values() if t.endswith(".avi"))
        decoders = names.count("clip-decode")
        # Qt's thread pools (the global one and Qt GUI's, which converts and draws large
        # pictures in parts) keep up to a worker per core, each with an eventfd of its own,
        # and retire a worker after 30 s without work: how many live at a reading is a
        # matter of timing, not a leak. They are counted apart, against that bound.
        pooled = names.count(POOLED)
        return {
            "rss_kb": int(status["VmRSS"][0]),
            "fds": len(fds),
            "threads": int(status["Threads"][0]),
            # Each of the two players (panel and pane) may hold one clip open, with its
            # decoder, or none, whichever it did last: counted apart from the rest.
            "clips": clips,
            "decoders": decoders,
            "other_fds": {fd: t for fd, t in fds.items() if not t.endswith(".avi")},
            "other_threads": sorted(n for n in names if n not in ("clip-decode", POOLED)),
            "pooled": pooled,
        }

    def peak_rss_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def error_box(self):
        found = run("xdotool", "search", "--onlyvisible", "--name", "^vestora$", check=False)
        ids = found.stdout.decode().split()
        return ids[-1] if ids else None


class Monkey:
    def __init__(self, args):
        self.args = args
        self.screen = Screen(args)
        self.program = Program(args.pid, args.window)
        self.rng = random.Random(args.seed)
        self.spots = {name: numbers(spot) for name, spot in args.spot}
        self.pane = numbers(args.pane)
        self.step = 0
        self.pointer = None
        self.began = time.monotonic()
        self.log = open(args.log, "w") if args.log else sys.stdout

    def say(self, text):
        print(f"{self.step:6d} {time.monotonic() - self.began:8.1f}s  {text}", file=self.log, flush=True)

    # The program's screen.

    def wait_screen(self, allowed=KNOWN, why="any known screen"):
        """Polls until the screen is one of `allowed`; the program must stay alive meanwhile."""
        deadline = time.monotonic() + self.args.answer_seconds
        seen = None
        while True:
            self.program.check_alive()
            if self.program.error_box():
                seen = "error"
            else:
                self.screen.take()
                seen = self.screen.classify()
            if seen in allowed:
                return seen
            if time.monotonic() > deadline:
                shown = seen or "no known screen"
                raise Failed(
                    f"after {self.args.answer_seconds} s the screen is {shown}, not {why} "
                    f"(the ring on {self.ring_at(seen)}, the keyboard's window {self.focus()})"
                )
            time.sleep(0.05)

    def focus(self):
        """The window with the keyboard's focus, for a report."""
        found = run("xdotool", "getwindowfocus", "getwindowname", check=False)
        return found.stdout.decode(errors="replace").strip() or "(none)"

    def press_ok(self, box):
        self.say("error box: OK")
        run("xdotool", "windowactivate", "--sync", box, "key", "Return", check=False)
        deadline = time.monotonic() + self.args.answer_seconds
        while self.program.error_box() == box:
            self.program.check_alive()
            if time.monotonic() > deadline:
                raise Failed("the error box did not close on OK")
            time.sleep(0.05)

    # Input, as a person gives it.

    def client_point(self, x, y):
        return str(self.screen.client[0] + x), str(self.screen.client[1] + y)

    def spot_centre(self, name):
        dx, dy, w, h = self.spots[name]
        return self.screen.anchor[0] + dx + w // 2, self.screen.anchor[1] + dy + h // 2

    def on_close(self, x, y):
        """Near Close: a click or a drag from there would end the program."""
        dx, dy, w, h = self.spots["close"]
        left, top = self.screen.anchor[0] + dx, self.screen.anchor[1] + dy
        return left - 4 <= x < left + w + 4 and top - 4 <= y < top + h + 4

    def move(self, x, y):
        """xdotool's commands to move the pointer to (x, y) and wait until it is there; none
        where it is already (a wait for a move that never comes would run out its time)."""
        if self.pointer == (x, y):
            return []
        self.pointer = (x, y)
        return ["mousemove", "--sync", *self.client_point(x, y)]

    def click(self, x, y):
        run("xdotool", *self.move(x, y), "click", "1")

    def drag(self, x, y, to_x, to_y):
        run("xdotool", *self.move(x, y), "mousedown", "1", *self.move(to_x, to_y), "mouseup", "1")

    def key(self, name):
        run("xdotool", "key", "--window", str(self.program.window), name)

    def anywhere(self, u, v):
        """A point in the client area from two draws, moved off Close."""
        width, height = self.screen.client_size
        x, y = int(u * width), int(v * height)
        if self.on_close(x, y):
            y = self.screen.anchor[1] + self.spots["close"][1] - 20
        return x, y

    def spot_near(self, shown, x, y):
        """The control of the shown screen at or within 2 pixels of (x, y), if any: a point
        on a border would leave it to chance whether the click lands. (Close is never near:
        anywhere() keeps off it.)"""
        for name in VISIBLE.get(shown, ()):
            if name == "close":
                continue
            dx, dy, w, h = self.spots[name]
            left, top = self.screen.anchor[0] + dx, self.screen.anchor[1] + dy
            if left - 2 <= x < left + w + 2 and top - 2 <= y < top + h + 2:
                return name
        return None

    def pane_bar(self, part, u):
        """The side pane's bar: its six buttons, 20 pixels wide from 2 in, or its slider at a
        fraction u of it."""
        x, y, w, h = self.pane
        middle = y + h - 13
        buttons = ["Play", "Stop", "Sound", "Softer", "Louder", "Captions"]
        if part in buttons:
            return x + 12 + 20 * buttons.index(part), middle
        return x + 126 + int(u * 41), middle

    def ring_at(self, shown):
        """Which control of the shown screen the focus ring is drawn in on the last
        screenshot: a click area's name, "pane" for the side pane's buttons, or None (none,
        or one not looked for). Click areas of other screens overlap these."""
        for name in VISIBLE.get(shown, ()):
            if self.screen.ring_in_spot(self.spots[name]):
                return name
        x, y, w, h = self.pane
        return "pane" if self.screen.ring_inside(x, y + h - 26, 126, 26) else None

    def outcome(self, shown, pressed):
        """The screens that show the program answered `pressed` (a control, or None for an
        action that leaves the screens alone) on the screen `shown`."""
        if shown == "playback":
            if pressed == "back":
                # The clip may have ended just before, and Back left its selection.
                return SELECTIONS + ("start",), "a selection (Back)"
            # The clip may end by itself, and the action then meet its selection.
            return KNOWN, "any known screen"
        if pressed in ("korean", "english"):
            return ("playback", pressed), f"the {pressed} introduction or its end"
        if pressed == self.args.missing:
            return ("error",), f"the error box ({pressed}'s clip is missing)"
        if pressed == "back":
            return ("start",), "the start screen (Back)"
        if pressed is not None:
            return ("playback",), f"the clip of {pressed}"
        return (shown,), f"the {shown} screen still"

    # One step: four draws, whatever the action uses of them.

    def act(self, shown):
        kind, u, v, w = (self.rng.random() for _ in range(4))
        if shown == "error":
            self.press_ok(self.program.error_box())
            return ("playback",), "the panel, after OK"
        pressed = None
        hot_spots = [name for name in VISIBLE[shown] if name not in ("back", "close")]
        if kind < 0.25 and hot_spots:
            pressed = hot_spots[int(u * len(hot_spots))]
            self.say(f"{shown}: click {pressed}")
            self.click(*self.spot_centre(pressed))
        elif kind < 0.25:
            # The playing clip's picture, where the labels are hidden.
            x = self.screen.anchor[0] + 20 + int(u * 660)
            y = self.screen.anchor[1] + 20 + int(v * 580)
            self.say(f"{shown}: click the clip at {x},{y}")
            self.click(x, y)
        elif kind < 0.37:
            pressed = "back"
            self.say(f"{shown}: click Back")
            self.click(*self.spot_centre("back"))
        elif kind < 0.49:
            part = ["Play", "Stop", "Sound", "Softer", "Louder", "Captions"][int(u * 6)]
            self.say(f"{shown}: click the pane's {part}")
            self.click(*self.pane_bar(part, v))
        elif kind < 0.55:
            self.say(f"{shown}: click the pane's slider at {int(v * 100)}%")
            self.click(*self.pane_bar("slider", v))
        elif kind < 0.58:
            self.say(f"{shown}: drag the pane's slider {int(v * 100)}% -> {int(w * 100)}%")
            self.drag(*self.pane_bar("slider", v), *self.pane_bar("slider", w))
        elif kind < 0.68:
            x, y = self.anywhere(u, v)
            pressed = self.spot_near(shown, x, y)
            if pressed:
                x, y = self.spot_centre(pressed)
            self.say(f"{shown}: click at {x},{y}" + (f" ({pressed})" if pressed else ""))
            self.click(x, y)
        elif kind < 0.72:
            x, y = self.anywhere(u, v)
            to_x, to_y = self.anywhere(w, u)
            # From a control and back onto it is a click; off it, nothing.
            pressed = self.spot_near(shown, x, y)
            if pressed:
                x, y = self.spot_centre(pressed)
                if self.spot_near(shown, to_x, to_y) == pressed:
                    to_x, to_y = x + 1, y
                else:
                    pressed = None
            self.say(f"{shown}: drag {x},{y} -> {to_x},{to_y}" + (f" ({pressed})" if pressed else ""))
            self.drag(x, y, to_x, to_y)
        else:
            name = KEYS[int(u * len(KEYS))]
            ring = self.ring_at(shown)
            if name in ("Return", "space"):
                pressed = self.steady_ring(shown, ring)
                if pressed in (None, "close"):
                    name, pressed = "Tab", None
                elif pressed == "pane" or pressed not in VISIBLE[shown]:
                    pressed = None
            elif name == "Escape" and shown != "start":
                pressed = "back"
            self.say(f"{shown}: key {name}" + (f" ({pressed})" if pressed else ""))
            self.key(name)
            if name in ("Tab", "shift+Tab"):
                self.ring_moves_from(shown, ring)
        return self.outcome(shown, pressed)

    def steady_ring(self, shown, ring):
        """Where the ring is, when a second look finds it there too: Return and Space press
        that control, and it must not be Close."""
        self.screen.take()
        return ring if self.ring_at(shown) == ring else None

    def ring_moves_from(self, shown, ring):
        """Tab always moves the ring: once it has, the key is known to be taken. (Where it
        goes may be a control not looked for, so this waits only a while, not failing.)"""
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:
            self.screen.take()
            if self.ring_at(shown) != ring:
                return
            time.sleep(0.05)

    # The way home and the readings there.

    def go_home(self):
        """Back until the start screen, then a click on the bare backdrop, so each reading
        is taken in the same state: start screen, no ring, no voice, the pane stopped."""
        for _ in range(10):
            shown = self.wait_screen()
            if shown == "start":
                break
            if shown == "error":
                self.press_ok(self.program.error_box())
            else:
                self.say(f"home from {shown}: click Back")
                self.click(*self.spot_centre("back"))
        else:
            raise Failed("ten steps back did not reach the start screen")
        self.say("home: click the pane's Stop, then the backdrop")
        self.click(*self.pane_bar("Stop", 0))
        self.click(5, 5)
        self.wait_screen(("start",), "the start screen")
        self.say("home")

    def settled_reading(self):
        """A reading once descriptors and threads have held for three looks in a row."""
        deadline = time.monotonic() + self.args.answer_seconds
        looks = [self.program.reading()]
        while time.monotonic() < deadline:
            time.sleep(0.5)
            self.program.check_alive()
            looks.append(self.program.reading())
            last = [(r["fds"], r["threads"]) for r in looks[-3:]]
            if len(last) == 3 and len(set(last)) == 1:
                break
        return looks[-1]

    def report(self, label, reading):
        """A reading, one figure a line."""
        print(f"monkey_{label}_step: {self.step}", flush=True)
        print(f"monkey_{label}_rss: {reading['rss_kb'] / 1024:.1f} MiB", flush=True)
        print(f"monkey_{label}_fds: {reading['fds']}", flush=True)
        print(f"monkey_{label}_threads: {reading['threads']}", flush=True)
        print(f"monkey_{label}_open_clips: {len(reading['clips'])}", flush=True)

    def opening(self):
        """Every kind of thing once before the random steps, so what the program loads on
        first use (the voice on the first key, the error box, a clip of each language, the
        pane's sound) is loaded before the baseline: the keys, an English clip, the missing
        clip's error box, a Korean clip, the pane's buttons, home."""
        self.say("opening: key Tab")
        self.key("Tab")
        self.ring_moves_from("start", None)
        for language, label in (("english", self.args.missing), ("korean", "title")):
            self.say(f"opening: click {language}")
            self.click(*self.spot_centre(language))
            if self.wait_screen(("playback", language), f"the {language} introduction") == "playback":
                self.say("opening: click Back")
                self.click(*self.spot_centre("back"))
                self.wait_screen((language,), f"the {language} selection")
            self.say(f"opening: click {label}")
            self.click(*self.spot_centre(label))
            if self.wait_screen(("playback", "error"), f"the clip of {label}") == "error":
                self.press_ok(self.program.error_box())
            self.go_home()
        for part in ("Sound", "Sound", "Stop", "Play"):
            self.say(f"opening: click the pane's {part}")
            self.click(*self.pane_bar(part, 0))
        self.go_home()

    def reading_at_home(self, label):
        self.go_home()
        reading = self.settled_reading()
        self.report(label, reading)
        return reading

    def run(self):
        a = self.args
        print(f"monkey: seed {a.seed}, {a.seconds} s, baseline after step {a.warmup_steps}",
              flush=True)
        self.wait_screen(("start",), "the start screen")
        self.opening()
        shown = "start"
        baseline = None
        # Where the run goes home for a reading is counted in steps, never in seconds, so a
        # seed replays it; only where the run stops depends on the clock.
        while True:
            if self.step == a.warmup_steps:
                baseline = self.reading_at_home("baseline")
                shown = "start"
            elif a.report_every and self.step > a.warmup_steps and self.step % a.report_every == 0:
                self.reading_at_home(f"step_{self.step}")
                shown = "start"
            if a.steps:
                if self.step >= a.steps:
                    break
            # As many steps after the baseline as before it at least, however slow the machine.
            elif (
                baseline is not None
                and self.step >= 2 * a.warmup_steps
                and time.monotonic() - self.began >= a.seconds
            ):
                break
            self.step += 1
            allowed, why = self.act(shown)
            shown = self.wait_screen(allowed, why)
        final = self.reading_at_home("final")
        print(f"monkey_steps: {self.step}", flush=True)
        print(f"monkey_seconds: {time.monotonic() - self.began:.0f} s", flush=True)
        print(f"monkey_peak_rss: {self.program.peak_rss_kb() / 1024:.1f} MiB", flush=True)
        if baseline:
            self.compare(baseline, final)

    def compare(self, baseline, final):
        a = self.args
        grown = []
        rss_mib = (final["rss_kb"] - baseline["rss_kb"]) / 1024
        if a.rss_mib >= 0 and rss_mib > a.rss_mib:
            grown.append(f"resident memory grew {rss_mib:.1f} MiB (at most {a.rss_mib} allowed)")
        before, after = baseline["other_fds"], final["other_fds"]
        # An eventfd more for each pool worker more; any other descriptor counts in full.
        workers_more = max(0, final["pooled"] - baseline["pooled"])
        if len(after) - len(before) > a.fds + workers_more:
            new = {fd: t for fd, t in after.items() if before.get(fd) != t}
            grown.append(f"descriptors besides clips {len(before)} -> {len(after)}, "
                         f"with {workers_more} pool workers more (new: {new})")
        before, after = baseline["other_threads"], final["other_threads"]
        if len(after) - len(before) > a.threads:
            grown.append(f"threads besides decoders and pool workers {before} -> {after}")
        cores = len(os.sched_getaffinity(self.program.pid))
        if final["pooled"] > 2 * cores:
            grown.append(f"{final['pooled']} pool workers, more than two pools of {cores}")
        clips = final["clips"]
        # (The Korean introduction may be open in both: it is main.avi to each.)
        if len(clips) > 2:
            grown.append(f"more clips open than the panel and the pane play: {clips}")
        if final["decoders"] > len(clips):
            grown.append(f"{final['decoders']} decoder threads for {len(clips)} open clips")
        print(f"monkey_growth_rss: {rss_mib:+.1f} MiB (allowed {a.rss_mib})", flush=True)
        print(f"monkey_growth_fds: {final['fds'] - baseline['fds']:+d}, "
              f"{len(final['other_fds']) - len(baseline['other_fds']):+d} besides clips "
              f"(allowed {a.fds})", flush=True)
        print(f"monkey_growth_threads: {final['threads'] - baseline['threads']:+d}, "
              f"{len(final['other_threads']) - len(baseline['other_threads']):+d} besides "
              f"decoders and pool workers (allowed {a.threads})", flush=True)
        print(f"monkey_pool_workers: {baseline['pooled']} -> {final['pooled']}", flush=True)
        if grown:
            raise Failed("; ".join(grown))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--window", type=int, required=True)
    p.add_argument("--size", required=True, help="the screen, WxH")
    p.add_argument("--client", required=True, help="the window's client area, 'X Y W H'")
    p.add_argument("--anchor", required=True, help="the layout's anchor in the client, 'X Y'")
    p.add_argument("--pane", required=True, help="the side pane in the client, 'X Y W H'")
    p.add_argument("--picture", nargs=3, action="append", required=True,
                   metavar=("SCREEN", "FILE", "X_Y"), help="a screen's picture and place")
    p.add_argument("--spot", nargs=2, action="append", required=True,
                   metavar=("NAME", "DX_DY_W_H"), help="a click area from the anchor")
    p.add_argument("--missing", help="the click area whose clip is missing")
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--seconds", type=float, required=True, help="how long the monkey acts")
    p.add_argument("--steps", type=int, default=0, help="stop after so many steps, whatever the time (a replay)")
    p.add_argument("--warmup-steps", type=int, required=True,
                   help="the baseline is read after so many steps")
    p.add_argument("--answer-seconds", type=float, default=20,
                   help="how long a screen may take to come")
    p.add_argument("--rss-mib", type=float, required=True,
                   help="resident memory growth allowed; negative: not compared")
    p.add_argument("--fds", type=int, required=True, help="growth allowed in descriptors besides clips")
    p.add_argument("--threads", type=int, required=True, help="growth allowed in threads besides decoders")
    p.add_argument("--report-every", type=int, default=0,
                   help="steps between readings after the baseline")
    p.add_argument("--log", help="where the steps go (standard output otherwise)")
    p.add_argument("--shot", required=True, help="where the last screenshot is kept")
    args = p.parse_args()
    monkey = Monkey(args)
    try:
        monkey.run()
    except (Failed, subprocess.TimeoutExpired) as e:
        print(f"monkey failed at step {monkey.step} (seed {args.seed}): {e}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
