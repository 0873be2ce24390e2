"""A whole visit through the AT-SPI bus alone, as a screen reader sees and drives it.

Usage: atspi.py PID. Finds the program's application by its process id, checks the faces of
the start screen and the side pane, then presses its buttons through their "Press" actions
up to Close. Exits 1 with a dump of the tree when a check fails.
"""

import sys
import time

import pyatspi

PID = int(sys.argv[1])
WINDOW = "Vestora 05 Vol. 1 "


class Failed(Exception):
    pass


def app_of_program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == PID:
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def dump(node, depth=0, out=sys.stderr):
    try:
        line = "%s[%s] %r desc=%r actions=%s states=%s" % (
            "  " * depth, node.getRoleName(), node.name, node.description, actions(node),
            sorted(states(node)))
    except Exception as error:  # an object gone while it is read still tells where it was
        line = "%s(unreadable: %s)" % ("  " * depth, error)
    print(line, file=out)
    for child in node:
        if child is not None:
            dump(child, depth + 1, out)


class Program:
    def __init__(self):
        self.app = None

    def fresh(self):
        """The application, its cached names, states and children dropped: the bridge's
        events are not listened to here, so only a new read tells what changed."""
        if self.app is None:
            self.app = app_of_program()
            if self.app is None:
                return None
        self.app.clear_cache()
        return self.app

    def window(self):
        app = self.fresh()
        if app is None:
            return None
        for child in app:
            if child is not None and child.name == WINDOW:
                return child
        return None

    def find(self, name, role=None, showing=None):
        """Every object named `name` (and of `role`), optionally only those showing."""
        window = self.window()
        if window is None:
            return []
        found = []
        for node in walk(window):
            if node.name != name:
                continue
            if role is not None and node.getRoleName() != role:
                continue
            if showing is not None and ("showing" in states(node)) != showing:
                continue
            found.append(node)
        return found

    def one(self, name, role=None, showing=None):
        found = self.find(name, role, showing)
        if len(found) != 1:
            raise Failed("expected one %s named %r%s, found %d" % (
                role or "object", name, " showing" if showing else "", len(found)))
        return found[0]

    def announcement(self):
        window = self.window()
        notes = [n for n in walk(window) if n.getRoleName() == "notification"] if window else []
        if len(notes) != 1:
            raise Failed("expected one notification object, found %d" % len(notes))
        return notes[0].name


def wait(what, seconds, condition):
    """Polls `condition` until it is true or `seconds` have passed; fails saying `what`."""
    deadline = time.monotonic() + seconds
    last = None
    while True:
        try:
            if condition():
                return
            last = None
        except Failed as error:
            last = error
        if time.monotonic() >= deadline:
            raise Failed("timed out waiting for %s%s" % (what, " (%s)" % last if last else ""))
        time.sleep(0.05)


def press(program, name):
    button = program.one(name, "push button", showing=True)
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise Failed("%r offers no Press action, only %s" % (name, names))
    if not action.doAction(names.index("Press")):
        raise Failed("the Press action of %r was refused" % name)
    print("pressed: %s" % name)


def all_showing(program, names):
    return all(len(program.find(n, "push button", showing=True)) == 1 for n in names)


ENGLISH = ["Whole collection", "Man", "Woman", "Child", "Baby"]
KOREAN = ["전체 컬렉션", "남성", "여성", "아동", "유아"]


def start_screen(program):
    for name in ("한국어", "English"):
        button = program.one(name, "push button", showing=True)
        if not button.description:
            raise Failed("%r has no description" % name)
        missing = {"showing", "visible", "focusable", "enabled"} - states(button)
        if missing:
            raise Failed("%r lacks the states %s" % (name, sorted(missing)))
        if "Press" not in actions(button):
            raise Failed("%r has no Press action: %s" % (name, actions(button)))
        print("start screen: %r, %s, %r" % (name, sorted(states(button)), button.description))
    back = program.one("Back", "push button")
    back_states = states(back)
    if "enabled" in back_states or "sensitive" in back_states:
        raise Failed("Back is usable on the start screen: %s" % sorted(back_states))
    if "Press" in actions(back):
        raise Failed("Back offers Press while disabled: %s" % actions(back))
    print("start screen: Back is disabled: %s" % sorted(back_states))
    close = program.one("Close", "push button", showing=True)
    if "enabled" not in states(close) or "Press" not in actions(close):
        raise Failed("Close cannot be pressed: %s %s" % (sorted(states(close)), actions(close)))
    pictures = [n for n in walk(program.window())
                if n.getRoleName() == "image" and "Vestora 05 Vol. 1" in n.name
                and "showing" in states(n)]
    if len(pictures) != 1:
        raise Failed("expected one showing image named with 'Vestora 05 Vol. 1', found %d"
                     % len(pictures))
    print("start screen: picture %r" % pictures[0].name)
    # Nothing of the selections shows yet.
    for name in ENGLISH + KOREAN:
        if program.find(name, "push button", showing=True):
            raise Failed("%r shows on the start screen" % name)


def side_pane(program):
    stop = program.one("Stop", "push button", showing=True)
    if "Press" not in actions(stop):
        raise Failed("Stop has no Press action: %s" % actions(stop))
    bar = program.one("Position", "slider", showing=True)
    try:
        value = bar.queryValue()
    except NotImplementedError:
        raise Failed("the position bar has no Value interface")

    def loaded():
        return value.maximumValue > 0

    # The pane's clip loads on its own after the window comes up.
    wait("the position bar's maximum to be above 0", 30, loaded)
    if not value.minimumValue <= value.currentValue <= value.maximumValue:
        raise Failed("the position %s is outside [%s, %s]" % (
            value.currentValue, value.minimumValue, value.maximumValue))
    print("side pane: Stop, and the position bar at %s of %s to %s s" % (
        value.currentValue, value.minimumValue, value.maximumValue))


def visit(program):
    press(program, "English")
    # The demo introduction ends by itself and the selection comes up.
    wait("the English selection", 60, lambda: all_showing(program, ENGLISH))
    print("English selection: %s" % ENGLISH)
    wait("the announcement of the English selection", 10,
         lambda: "English selection" in program.announcement())
    print("announcement: %r" % program.announcement())
    for name in ("한국어", "English"):
        if program.find(name, "push button", showing=True):
            raise Failed("%r still shows on the English selection" % name)
    back = program.one("Back", "push button", showing=True)
    if "enabled" not in states(back):
        raise Failed("Back is not enabled on the English selection: %s" % sorted(states(back)))

    # The demo Woman clip lasts seconds, time enough to read the playback before it ends
    # by itself and brings the selection back.
    press(program, "Woman")
    wait("the announcement 'Playing: Woman'", 10,
         lambda: program.announcement() == "Playing: Woman")
    print("announcement: %r" % program.announcement())
    wait("the selection to give way to the playback", 10,
         lambda: not program.find("Man", "push button", showing=True))

    press(program, "Back")
    wait("the English selection after Back", 10, lambda: all_showing(program, ENGLISH))
    print("back on the English selection")

    press(program, "Back")
    wait("the start screen after Back", 10,
         lambda: all_showing(program, ["한국어", "English"])
         and not program.find("Woman", "push button", showing=True))
    print("back on the start screen")

    press(program, "한국어")
    wait("the Korean selection", 60, lambda: all_showing(program, KOREAN))
    print("Korean selection: %s" % KOREAN)
    for name in ENGLISH:
        if program.find(name, "push button", showing=True):
            raise Failed("%r shows on the Korean selection" % name)

    press(program, "Close")


def main():
    program = Program()
    try:
        wait("the application with process id %d on the AT-SPI bus" % PID, 30,
             lambda: program.window() is not None)
        if program.app.name != "vestora":
            raise Failed("the application is named %r, not 'vestora'" % program.app.name)
        print("application: %r, window %r" % (program.app.name, WINDOW))
        start_screen(program)
        side_pane(program)
        visit(program)
    except Failed as error:
        print("FAIL: %s" % error, file=sys.stderr)
        window = program.window() if program.app is not None else None
        if window is not None:
            print("the tree:", file=sys.stderr)
            dump(window)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
