"""Drives the real program through its accessibility tree, as a screen reader would.

Every step waits for what it needs (a window, a text) with a deadline instead of sleeping for
a fixed time, so the runs are as fast as the program and never flaky on a slow machine.
"""
import os
import subprocess
import sys
import time

import pyatspi

DEFAULT_TIMEOUT = 20.0
# The titles every run meets: the main window's, the port dialog's that start-up ends with, and
# the information box's that answers the kit's exchanges.
CAPTION = "MIRELO (ゆらき) Version 1.1.1"
PORT_DIALOG = "COM Port Select"
INFO = "ｲﾝﾌｫﾒｰｼｮﾝ"


class Failure(Exception):
    pass


def wait_for(what, predicate, timeout=DEFAULT_TIMEOUT, interval=0.05):
    end = time.monotonic() + timeout
    while True:
        try:
            result = predicate()
        except Exception:  # the tree changes under our feet while windows come and go
            result = None
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def children(node):
    try:
        return [c for c in node if c is not None]
    except Exception:
        return []


def walk(node, depth=0, limit=40, prune=("table",)):
    """The node and everything below it. The grid's 520 cells are not entered unless asked
    for: every node costs a round trip on the bus."""
    yield node
    if depth < limit and (depth == 0 or role(node) not in prune):
        for child in children(node):
            yield from walk(child, depth + 1, limit, prune)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def text_of(node):
    """The text a screen reader would read: the text interface if there is one, else the name."""
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return name(node)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


class Program:
    """The running editor: its process and its accessible application."""

    def __init__(self, args=None, env=None):
        # The program joins the accessibility tree once, as it starts, through the registry
        # daemon, which the bus starts on first use: make sure it runs before the program does.
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0).childCount >= 0)
        self.log = open(os.path.join(os.environ["E2E_WORK"], "mirelo.log"), "ab")
        command = [os.environ["MIRELO"]] + (args or [])
        environment = env or os.environ.copy()
        # A program that misses the bus as it starts never joins it later. That is a race in
        # the test set-up on a loaded machine, not in the program: say so and start it once more.
        for attempt in (1, 2):
            self.process = subprocess.Popen(command, env=environment, stdout=self.log,
                                            stderr=subprocess.STDOUT)
            try:
                self.app = wait_for("the program on the accessibility bus", self._find_app,
                                    timeout=30)
                return
            except Failure:
                if attempt == 2 or self.process.poll() is not None:
                    raise
                print("note: the program did not join the accessibility bus; the desktop "
                      "lists %s; starting it again" % self._desktop_apps())
                self.kill()

    @staticmethod
    def _desktop_apps():
        try:
            return [(app.name, app.get_process_id())
                    for app in children(pyatspi.Registry.getDesktop(0))]
        except Exception as error:
            return "nothing (%s)" % error

    def _find_app(self):
        if self.process.poll() is not None:
            raise Failure("the program ended early with status %d" % self.process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            try:
                if app.name == "Mirelo" and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    # --- finding things -------------------------------------------------------------------
    def windows(self):
        return [w for w in children(self.app) if showing(w)]

    def window(self, title, timeout=DEFAULT_TIMEOUT):
        return wait_for("window " + repr(title),
                        lambda: next((w for w in self.windows() if name(w) == title), None),
                        timeout)

    def find(self, root, role_name=None, named=None, timeout=DEFAULT_TIMEOUT):
        def look():
            for node in walk(root):
                if node == root:
                    continue
                if role_name and role(node) != role_name:
                    continue
                if named is not None and name(node) != named:
                    continue
                return node
            return None
        return wait_for("%s %r" % (role_name or "node", named), look, timeout)

    def find_all(self, root, role_name):
        return [n for n in walk(root) if role(n) == role_name]

    def main_window(self):
        return self.window(CAPTION)

    def grid_cells(self, main):
        """The grid's cell(row, column), as its accessible table hands them out."""
        return self.find(main, "table").queryTable().getAccessibleAt

    # --- acting -----------------------------------------------------------------------------
    @staticmethod
    def act(node, action_names=("Press", "press", "click", "Click", "Toggle", "toggle")):
        """Carries out the node's press action. A menu item that opens a modal window answers
        only once that window closes, so the call does not wait for the answer: the action has
        been taken when the request has arrived."""
        actions = node.queryAction()
        index = 0
        for i in range(actions.nActions):
            if actions.getName(i) in action_names:
                index = i
                break
        pyatspi.setTimeout(800, 800)
        try:
            actions.doAction(index)
        except Exception as error:
            if "reply" not in str(error):
                raise
        finally:
            pyatspi.setTimeout(25000, 15000)

    def press(self, root, button_name, role_name="push button"):
        self.act(self.find(root, role_name, button_name))

    def menu(self, main, *path):
        """Chooses a menu item by the texts of its menus, access-key marks left out."""
        node = main
        for label in path:
            node = self.find(node, "menu item", label)
        self.act(node)

    def message_box(self, title, timeout=DEFAULT_TIMEOUT):
        """Waits for a message box; returns (window, its message text)."""
        box = self.window(title, timeout)
        labels = [text_of(n) for n in self.find_all(box, "label")]
        message = max(labels, key=len) if labels else ""
        return box, message

    def answer(self, title, button="OK", timeout=DEFAULT_TIMEOUT):
        box, message = self.message_box(title, timeout)
        self.press(box, button)
        wait_for("message box %r to close" % title, lambda: box not in self.windows() or not showing(box))
        return message

    def close_with(self, window, button, what, click=False):
        """Presses the window's button (with a real mouse click when `click`) and waits for the
        window to go."""
        if click:
            self.click(self.find(window, "push button", button))
        else:
            self.press(window, button)
        wait_for("the %s to close" % what, lambda: window not in self.windows())

    def leave_port_dialog(self, button="CANCEL", selected=None):
        """Start-up ends with the port dialog: closes it with `button`, once it has shown the
        port `selected` chosen, when one is given."""
        dialog = self.window(PORT_DIALOG)
        if selected:
            check(self.find(dialog, "radio button", selected).getState().contains(
                pyatspi.STATE_CHECKED), "%s is not selected" % selected)
        self.close_with(dialog, button, "port dialog")

    def read_kit(self, main, message=None):
        """Reads the kit's pattern into the grid with 読出し: its box answered, its text checked
        against `message` when one is given, and the message panel telling the read done."""
        self.press(main, "読出し")
        said = self.answer(INFO)
        if message is not None:
            expect_equal(said, message, "read message")
        self.wait_status(main, "メッセージ", "読出し完了")

    def status_panel(self, main, which):
        """The text of a status bar panel, named by its accessible description."""
        bar = self.find(main, "status bar")
        for label in children(bar):
            if name(label).startswith(which + "："):
                return name(label)[len(which) + 1:]
        raise Failure("no status panel " + which)

    def wait_status(self, main, which, expected, timeout=DEFAULT_TIMEOUT):
        return wait_for("%s panel to read %r" % (which, expected),
                        lambda: self.status_panel(main, which) == expected, timeout)

    @classmethod
    def click(cls, node, modifiers=(), button="b1c"):
        """A real mouse click in the middle of the node, through the X server, with the
        `modifiers` held down; `button` "b3c" for the right one."""
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for modifier in modifiers:
            pyatspi.Registry.generateKeyboardEvent(cls.KEY_CODES[modifier], None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, button)
        for modifier in reversed(modifiers):
            pyatspi.Registry.generateKeyboardEvent(cls.KEY_CODES[modifier], None,
                                                   pyatspi.KEY_RELEASE)

    def click_into(self, window, node):
        """A real click on the node, waited for until its window is the active one. Without a
        window manager nothing gives the window the keyboard back when a box over it closes:
        the click does, once the program has handled it, and a shortcut such as Ctrl+Z only
        works in the active window. Keys sent before then are lost on a busy machine."""
        self.click(node)
        wait_for("%r to become the active window" % name(window),
                 lambda: window.getState().contains(pyatspi.STATE_ACTIVE))

    @staticmethod
    def release_modifiers():
        """Lets go of every modifier a chord may hold down, so that a case that failed halfway
        through one leaves no key pressed in the X server for the next cases."""
        for modifier in ("Control_L", "Shift_L"):
            pyatspi.Registry.generateKeyboardEvent(Program.KEY_CODES[modifier], None,
                                                   pyatspi.KEY_RELEASE)

    @classmethod
    def wheel(cls, node, notches, modifiers=(), x_offset=None):
        """Real turns of the mouse wheel through the X server over the node, `x_offset` pixels
        from its left (its middle when None), with the `modifiers` held down: away from the
        user for notches above 0."""
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        at = (x + (w // 2 if x_offset is None else x_offset), y + h // 2)
        pyatspi.Registry.generateMouseEvent(at[0], at[1], "abs")
        for modifier in modifiers:
            pyatspi.Registry.generateKeyboardEvent(cls.KEY_CODES[modifier], None, pyatspi.KEY_PRESS)
        for _ in range(abs(notches)):
            pyatspi.Registry.generateMouseEvent(at[0], at[1], "b4c" if notches > 0 else "b5c")
        for modifier in reversed(modifiers):
            pyatspi.Registry.generateKeyboardEvent(cls.KEY_CODES[modifier], None,
                                                   pyatspi.KEY_RELEASE)

    @staticmethod
    def type_keys(keys):
        """Real key presses through the X server: characters, or X key names such as "Down"."""
        names = {"Down": 0xFF54, "Up": 0xFF52, "Left": 0xFF51, "Right": 0xFF53,
                 "BackSpace": 0xFF08, "Return": 0xFF0D, "Page_Down": 0xFF56, "Page_Up": 0xFF55}
        for key in keys:
            pyatspi.Registry.generateKeyboardEvent(names.get(key, ord(key[0])), None,
                                                   pyatspi.KEY_SYM)

    # Key codes of the virtual X server's (evdev) keyboard map, for keys held down together.
    KEY_CODES = {"Control_L": 37, "Shift_L": 50, "a": 38, "c": 54, "i": 31, "l": 46, "v": 55,
                 "r": 27, "x": 53, "y": 29, "z": 52, "Delete": 119, "Insert": 118, "Home": 110,
                 "End": 115, "Down": 116, "Right": 114, "Menu": 135}

    @classmethod
    def chord(cls, modifiers, key):
        """Real key presses through the X server: `key` while the `modifiers` are held down."""
        for modifier in modifiers:
            pyatspi.Registry.generateKeyboardEvent(cls.KEY_CODES[modifier], None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateKeyboardEvent(cls.KEY_CODES[key], None, pyatspi.KEY_PRESSRELEASE)
        for modifier in reversed(modifiers):
            pyatspi.Registry.generateKeyboardEvent(cls.KEY_CODES[modifier], None,
                                                   pyatspi.KEY_RELEASE)

    def set_text(self, node, value):
        editable = node.queryEditableText()
        editable.setTextContents(value)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        wait_for("the program to end", lambda: self.process.poll() is not None, timeout)
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def check(condition, message):
    if not condition:
        raise Failure(message)


def expect_equal(actual, expected, what):
    if actual != expected:
        raise Failure("%s: expected %r, got %r" % (what, expected, actual))


def run(*cases):
    """Runs the cases in order, prints one line each and a closing summary."""
    passed = failed = 0
    for case in cases:
        started = time.monotonic()
        try:
            case()
            passed += 1
            print("PASS   %s (%.1f s)" % (case.__name__, time.monotonic() - started))
        except Exception as error:  # report and go on with the next case
            failed += 1
            print("FAIL!  %s: %s" % (case.__name__, error))
        finally:
            Program.release_modifiers()
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
