"""The real program's Write, Read and Restore commands, timed from the virtual kit's side, against
a plain blocking termios client on the same kit.

The program runs under a real X server with its main window, status bar and progress showing;
buttons and menus are pressed with real mouse clicks and keys (XTest), the result box after each
command is dismissed with Return. The program and the client take turns on one kit: while the
client has the line, the program is stopped (SIGSTOP), so that it cannot take the client's bytes.
Each kit configuration (unpaced; paced like the real line) runs with the accessibility bridge
off, once more with it on and, like a screen reader, a listener for its events, and once more
with the pattern preview (its LEDs and timeline) open and playing beside the main window, a
pattern read from the kit in the grid whose every LED changes in every frame. The button
positions are learnt once through the accessibility tree, as tests/e2e finds them.

Nothing here asks the program anything while an exchange runs: the kit writes its timing line,
the X server reports the result box, and the harness only waits on those.

Run through tests/e2e/run.sh, which sets up the X server, D-Bus and the accessibility bus and
sets MIRELO, KITSIM and E2E_WORK; BENCH_PLAIN_CLIENT names the client. Also:
  BENCH_TURNS=N     the number of turns of every row
  BENCH_SYSCALLS=1  one more Write to each kit under strace (not timed): the program's system
                    calls per pattern byte, thread by thread, and its longest pauses
Where perf is installed, one more Write to each kit (not timed) is recorded through its
tracepoints, to show where the write pauses between two bytes, whether the window painted
meanwhile, and the exchange's own wake-ups and CPU from its command byte to its last byte.
  BENCH_DEBUG=1     the turns and the windows seen; the program's threads (gdb) when a command
                    does not end
"""
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

import xinput  # noqa: E402
from drive import Failure, Program, wait_for  # noqa: E402

CAPTION = "MIRELO (ゆらき) Version 1.1.1"
INFO = "ｲﾝﾌｫﾒｰｼｮﾝ"
PREVIEW = "パターン プレビュー"
PORT_DIALOG = "COM Port Select"
WORK = os.environ["E2E_WORK"]
MIRELO = os.environ["MIRELO"]
KITSIM = os.environ["KITSIM"]
CLIENT = os.environ["BENCH_PLAIN_CLIENT"]

PACED_BAUD = 19200
PACED_WRITE_MS = 3.4
KITS = {
    "unpaced": ["--baud", "0", "--write-ms", "0"],
    "paced": ["--baud", str(PACED_BAUD), "--write-ms", str(PACED_WRITE_MS), "--precise"],
}
# (row name, how the program is asked, the kit's letter for it, the client's command)
COMMANDS = [("Write", "write", "W", "W"), ("Read", "read", "R", "R"),
            ("Restore", "restore", "W", "D")]
# How the program runs beside the kit: (name, title, the accessibility bridge on, the preview
# playing, the commands timed). With the preview, the write is what a user does while watching
# it play.
SETUPS = [("window", "", False, False, COMMANDS),
          ("preview", ", preview playing beside the window", False, True, COMMANDS[:1]),
          ("a11y", ", accessibility bridge on", True, False, COMMANDS)]
# Turns of each command, program and client each: enough for a steady median, few enough for
# `make bench` to stay within a few minutes. The paced write with the bridge on sits close to its
# goal: three turns left its median to a single slow turn either way.
TURNS = {("unpaced", "window"): 15, ("paced", "window"): 7, ("unpaced", "a11y"): 9,
         ("paced", "a11y"): 7, ("unpaced", "preview"): 15, ("paced", "preview"): 7}
if os.environ.get("BENCH_TURNS"):
    TURNS = {k: int(os.environ["BENCH_TURNS"]) for k in TURNS}

# The program's kit-side time against the plain client's, (kit, setup, command): ratio.
GOALS = {("unpaced", "window", "Write"): 1.15, ("paced", "window", "Write"): 1.01,
         ("paced", "window", "Read"): 1.01, ("unpaced", "a11y", "Write"): 1.25,
         ("paced", "a11y", "Write"): 1.01, ("paced", "preview", "Write"): 1.01}
# The program's CPU during a paced write, per cent of one core, by setup.
CPU_GOALS = {"window": 2.5, "preview": 4.0}
# Wake-ups a byte of a paced write may exceed the plain client's by (a tenth of one a byte).
WAKE_UP_MARGIN = 0.1


# --- processes ----------------------------------------------------------------------------------
def cpu_of(pid):
    """CPU time of every thread of pid so far: (clock ticks from /proc/PID/stat, seconds from the
    scheduler's own nanosecond count)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    ns = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                ns += int(f.read().split()[0])
        except OSError:  # a thread that ended meanwhile
            pass
    return ticks, ns * 1e-9


def cpu_by_thread(pid):
    """Seconds of CPU so far of each kind of thread of pid, by the thread's name."""
    spent = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                name = f.read().strip()
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                spent[name] = spent.get(name, 0.0) + int(f.read().split()[0]) * 1e-9
        except OSError:
            pass
    return spent


def switches_of(pid):
    """Context switches of every thread of pid so far, voluntary and not: each voluntary one is
    a wait that ended, a wake-up."""
    total = [0, 0]
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total[0] += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        total[1] += int(line.split()[1])
        except OSError:
            pass
    return total


def take_accessibility_events():
    """Lets the listener take the accessibility events that came, as a screen reader does; left
    waiting, they would pile up until the bus holds the program back."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class Kit:
    """One mirelo-kitsim with a timing log; its lines are read as they come."""

    def __init__(self, tag, options, eeprom=None):
        self.link = os.path.join(WORK, "kit-" + tag)
        self.timing = os.path.join(WORK, "timing-" + tag + ".txt")
        if eeprom is not None:
            path = os.path.join(WORK, "eeprom-" + tag + ".bin")
            with open(path, "wb") as f:
                f.write(eeprom)
            options = options + ["--eeprom", path]
        self.process = subprocess.Popen(
            [KITSIM, "--link", self.link, "--timing", self.timing] + options,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.device = self.process.stdout.readline().decode().strip()
        wait_for("the kit's device link", lambda: os.path.islink(self.link))
        self._offset = 0

    def new_line(self):
        """The next whole line of the timing log as (letter, microseconds), or None."""
        try:
            with open(self.timing, "rb") as f:
                f.seek(self._offset)
                data = f.readline()
        except FileNotFoundError:
            return None
        if not data.endswith(b"\n"):
            return None
        self._offset += len(data)
        letter, micros = data.decode().split()
        return letter, int(micros)

    def wait_line(self, timeout=30):
        return wait_for("the kit's timing line", self.new_line, timeout, interval=0.002)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


class Client:
    """The plain blocking client, holding the kit's line open between its turns."""

    def __init__(self, kit):
        self.process = subprocess.Popen([CLIENT, kit.link], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def run(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if not answer or answer[0] != "ok":
            raise Failure("plain client: %s" % " ".join(answer))
        return int(answer[1])

    def stop(self):
        self.process.stdin.close()
        self.process.wait()


# --- the program --------------------------------------------------------------------------------
def busiest_pattern():
    """Every LED's light changes in every frame of the preview and its step several times a
    second: modes 1, 2 and 4 by turns at the shortest times (as bench/bench_preview.py plays)."""
    out = bytearray()
    for step in range(64):
        for led in range(4):
            mode = (1, 2, 4)[(step + led) % 3]
            time_ = 1 if mode != 4 else 2
            out.append((mode << 5) | ((32 - time_) & 0x1F))
    return bytes(out)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def program_environment(kit, accessible):
    env = os.environ.copy()
    env["MIRELO_COM1"] = kit.link
    # A session ends killed, and a Restore leaves the grid's pattern unsaved (the kit holds its
    # default now): the recovery file it leaves would be offered to the next session at its
    # start. Each session keeps its data apart.
    env["XDG_DATA_HOME"] = tempfile.mkdtemp(prefix="data-", dir=WORK)
    if accessible:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    else:
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    return env


def learn_layout():
    """Where the buttons and the Tools menu are, relative to the main window, found through the
    accessibility tree of one run of the program."""
    kit = Kit("layout", KITS["unpaced"])
    program = None
    try:
        program = Program(env=program_environment(kit, True))
        main = program.window(CAPTION)
        program.window(PORT_DIALOG)
        wx, wy, _, _ = wait_for("the main window on the X server",
                                lambda: xinput.viewable_window(CAPTION))

        def centre(role_name, label):
            node = program.find(main, role_name, label)
            x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return (x + w // 2 - wx, y + h // 2 - wy)

        layout = {"write": centre("push button", "書込み"), "read": centre("push button", "読出し"),
                  "tools": centre("menu item", "ツール(T)"), "view": centre("menu item", "表示(V)")}
        bar = program.find(main, "status bar")
        if not bar.getState().contains(pyatspi.STATE_SHOWING):
            raise Failure("the status bar is not showing")
        return layout
    finally:
        if program:
            program.kill()
        kit.stop()


class Session:
    """The program on one kit, connected through its port dialog, ready for commands."""

    def __init__(self, kit, accessible, layout, display, watch):
        self.kit, self.layout, self.display, self.watch = kit, layout, display, watch
        env = program_environment(kit, accessible)
        self.log = open(os.path.join(WORK, "mirelo.log"), "ab")
        if accessible:
            # Started the way the end-to-end runs start it, joined to the accessibility bus.
            self.program = Program(env=env)
            self.process = self.program.process
        else:
            self.program = None
            self.process = subprocess.Popen([MIRELO], env=env, stdout=self.log,
                                            stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        wait_for("the port dialog", lambda: xinput.viewable_window(PORT_DIALOG))
        self.main = wait_for("the main window", lambda: xinput.viewable_window(CAPTION))
        if not accessible:
            self.check_off_the_bus()
        self.display.key("Return")  # COM1 is chosen; its OK is the default button
        letter, _ = kit.wait_line()
        if letter != "V":
            raise Failure("the port dialog's exchange was %r, not the firmware query" % letter)
        wait_for("the port dialog to close", lambda: not xinput.viewable_window(PORT_DIALOG))
        self.watch.events()

    def open_preview(self):
        """The kit's pattern into the grid (a Read), then the preview from the View menu; it
        plays as it opens. It must leave the main window's buttons free for the clicks."""
        self.turn("read", "R")
        # The View menu, then its item's access key in the menu that opens.
        self.click("view")
        self.wait_window(lambda kind, name: kind == xinput.MAP_NOTIFY and name != INFO)
        self.display.key("p")
        self.wait_window(lambda kind, name: kind == xinput.MAP_NOTIFY and name == PREVIEW)
        preview = wait_for("the preview on the X server", lambda: xinput.viewable_window(PREVIEW))
        if overlap(preview, self.main):
            raise Failure("the preview %r covers the main window %r" % (preview, self.main))
        return preview

    def check_off_the_bus(self):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                here = app is not None and app.get_process_id() == self.pid
            except Exception:  # an application that went away meanwhile
                here = False
            if here:
                raise Failure("the program joined the accessibility bus without being asked")

    def click(self, what):
        dx, dy = self.layout[what]
        self.display.click(self.main[0] + dx, self.main[1] + dy)

    def press(self, how):
        if how == "restore":
            # Tools, then the item's access key in the menu that opens.
            self.click("tools")
            self.wait_window(lambda kind, name: kind == xinput.MAP_NOTIFY and name != INFO)
            self.display.key("d")
        else:
            self.click(how)

    def wait_window(self, wanted, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            select.select([self.watch.fd], [], [], 0.01)
            take_accessibility_events()
            for kind, window, name in self.watch.events():
                if wanted(kind, name):
                    return window
        raise Failure("timed out waiting for a window")

    def turn(self, how, letter, during=None):
        """One command: returns (kit µs, press to result box in s, CPU s during the exchange)."""
        self.watch.events()
        switches_before = switches_of(self.pid)
        threads_before = cpu_by_thread(self.pid)
        cpu_before = cpu_of(self.pid)
        pressed = time.monotonic()
        self.press(how)
        line = box = cpu_after = None
        end = pressed + (15 if os.environ.get("BENCH_DEBUG") else 60)
        while line is None or box is None:
            select.select([self.watch.fd], [], [], 0.002)
            take_accessibility_events()
            if during and line is None:
                during()
            for kind, window, name in self.watch.events():
                if kind == xinput.MAP_NOTIFY and name == INFO and box is None:
                    box = (window, time.monotonic())
            if line is None:
                line = self.kit.new_line()
                if line is not None:
                    cpu_after = cpu_of(self.pid)
                    switches_after = switches_of(self.pid)
                    threads_after = cpu_by_thread(self.pid)
            if time.monotonic() > end:
                if os.environ.get("BENCH_DEBUG") and shutil.which("gdb"):
                    subprocess.run(["gdb", "-batch", "-p", str(self.pid), "-ex",
                                    "thread apply all bt 25"], stderr=subprocess.DEVNULL)
                raise Failure("the %s command did not end (kit line %r, box %r)" % (how, line, box))
        if line[0] != letter:
            raise Failure("the %s command's exchange was %r" % (how, line[0]))
        window, shown = box
        # Return goes to the window with the focus: wait until the box has it.
        wait_for("the result box to take the focus", lambda: self.display.focus() == window,
                 interval=0.001)
        self.display.key("Return")
        # Gone, not only hidden: the box is destroyed once its command has returned, and a click
        # that comes while it is merely hidden still meets the window blocked by it.
        self.wait_window(lambda kind, name: kind == xinput.DESTROY_NOTIFY and name == INFO)
        cpu = (cpu_after[0] - cpu_before[0], cpu_after[1] - cpu_before[1],
               switches_after[0] - switches_before[0], switches_after[1] - switches_before[1],
               {name: spent - threads_before.get(name, 0.0)
                for name, spent in threads_after.items()})
        return line[1], shown - pressed, cpu

    def pause(self):
        os.kill(self.pid, signal.SIGSTOP)
        wait_for("the program to stop", lambda: process_state(self.pid) == "T", interval=0.001)

    def resume(self):
        os.kill(self.pid, signal.SIGCONT)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


# --- measuring ----------------------------------------------------------------------------------
class Row:
    def __init__(self):
        self.program_kit, self.client_kit = [], []
        self.program_whole, self.client_whole = [], []
        self.program_cpu, self.client_cpu = [], []


def measure(kit_name, setup, layout, display, watch):
    _, _, accessible, preview, commands = setup
    tag = "%s-%s" % (kit_name, setup[0])
    kit = Kit(tag, KITS[kit_name], busiest_pattern() if preview else None)
    client = Client(kit)
    session = None
    rows = {}
    try:
        session = Session(kit, accessible, layout, display, watch)
        if preview:
            session.open_preview()
            # What the preview costs by itself, over a write's time, for the rows with it.
            span = 1.2
            before, started = cpu_of(session.pid), time.monotonic()
            time.sleep(span)  # a share of CPU over a stretch of time: nothing to wait for
            PREVIEW_ALONE.append(100.0 * (cpu_of(session.pid)[1] - before[1]) /
                                 (time.monotonic() - started))
        for row_name, how, letter, client_command in commands:
            row = rows[row_name] = Row()
            for n in range(TURNS[(kit_name, setup[0])]):
                if os.environ.get("BENCH_DEBUG"):
                    print("%s: %s, turn %d" % (tag, row_name, n + 1), file=sys.stderr)
                micros, whole, cpu = session.turn(how, letter)
                row.program_kit.append(micros)
                row.program_whole.append(whole * 1e6)
                row.program_cpu.append((cpu, micros))

                session.pause()
                try:
                    pid = client.process.pid
                    before = cpu_of(pid) + tuple(switches_of(pid))
                    row.client_whole.append(client.run(client_command))
                    after = cpu_of(pid) + tuple(switches_of(pid))
                    got, micros = kit.wait_line()
                    if got != letter:
                        raise Failure("the client's exchange was %r" % got)
                    row.client_kit.append(micros)
                    row.client_cpu.append((tuple(a - b for a, b in zip(after, before)), micros))
                finally:
                    session.resume()
        if not accessible:
            session.check_off_the_bus()
        if kit_name == "paced" and setup[0] == "window":
            PROGRESS.append(watch_progress(session))
        if not accessible and shutil.which("perf"):
            trace_pauses(session, kit, kit_name, setup)
            if kit_name == "paced":
                profile_write(session, setup)
        if os.environ.get("BENCH_SYSCALLS") and setup[0] == "window":
            trace_syscalls(session, kit_name)
    finally:
        if session:
            session.stop()
        client.stop()
        kit.stop()
    return rows


TRACES = []
PROGRESS = []
PREVIEW_ALONE = []
TRACE_FD = re.compile(r"\bfd[:=]\s*(0x[0-9a-fA-F]+|\d+)")
TRACE_STATE = re.compile(r"\bprev_state=(\S+)")
TRACE_RUNTIME = re.compile(r"\bruntime=(\d+)")
# From perf's record of one more write, by (kit, setup): the exchange's wake-ups a byte and its
# CPU, per cent of one core, from the command byte to the last byte.
EXCHANGE = {}


def watch_progress(session):
    """One more paced Write, not timed, with the bottom of the window (the status bar, where the
    progress shows) looked at every 100 ms: (looks, different pictures among them)."""
    x, y, w, h = session.main
    strip = (x, y + h - 24, w, 24)
    frames = []
    last = [0.0]

    def look():
        if time.monotonic() - last[0] >= 0.1:
            last[0] = time.monotonic()
            frames.append(hash(session.display.snapshot(*strip)))

    session.turn("write", "W", during=look)
    return len(frames), len(set(frames))


def trace_syscalls(session, kit_name):
    """One more Write with strace following the program's system calls, thread by thread."""
    out = os.path.join(WORK, "strace-%s.txt" % kit_name)
    names = {}
    for task in os.listdir("/proc/%d/task" % session.pid):
        with open("/proc/%d/task/%s/comm" % (session.pid, task)) as f:
            names[task] = f.read().strip()
    tracer = subprocess.Popen(["strace", "-f", "-ttt", "-o", out, "-p", str(session.pid)],
                              stderr=subprocess.PIPE, text=True)
    # strace says so on standard error once it holds the threads; nothing is timed here.
    tracer.stderr.readline()
    time.sleep(0.5)
    session.turn("write", "W")
    tracer.send_signal(signal.SIGINT)
    tracer.wait()
    counts = {}
    calls = []  # (thread, time, the call's text) in the order strace saw them
    with open(out) as f:
        for text in f:
            fields = text.split(None, 2)
            if len(fields) < 3 or fields[2].startswith(("<...", "---", "+++")):
                continue
            call = fields[2].split("(", 1)[0]
            thread = names.get(fields[0], fields[0])
            counts[(thread, call)] = counts.get((thread, call), 0) + 1
            calls.append((fields[0], float(fields[1]), fields[2]))
    pauses = longest_pauses(calls, str(session.pid), names)
    TRACES.append("System calls of the program during one more Write to the %s kit, under strace, "
                  "per pattern byte (from the click to the dismissed box):" % kit_name)
    for (thread, call), n in sorted(counts.items(), key=lambda item: -item[1]):
        if n >= 26:
            TRACES.append("  %-16s %-16s %6.2f" % (thread, call, n / 256.0))
    TRACES.append("  %-33s %6.2f" % ("all", sum(counts.values()) / 256.0))
    TRACES.extend(pauses)


def line_fd_of(session, kit):
    """The program's file descriptor of the kit's line."""
    for fd in os.listdir("/proc/%d/fd" % session.pid):
        try:
            if os.readlink("/proc/%d/fd/%s" % (session.pid, fd)) == kit.device:
                return int(fd)
        except OSError:
            pass
    return None


def line_writes(script, main, line_fd):
    """The times of the main thread's writes to the kit's line in perf's script."""
    sent = []
    for text in script.splitlines():
        fields = text.split()
        if len(fields) < 4 or fields[0] != main or not fields[2].startswith(
                "syscalls:sys_enter_write:"):
            continue
        # "fd: 0x00000005," where perf can read the tracepoint's format, "fd=5" where it
        # cannot (and says "[FAILED TO PARSE]").
        fd = TRACE_FD.search(text)
        if fd and int(fd.group(1), 0) == line_fd:
            sent.append(float(fields[1].rstrip(":")))
    return sent


def trace_pauses(session, kit, kit_name, setup):
    """One more Write with perf recording the program's writes, wake-up calls and context
    switches (tracepoints, far lighter than strace): the pauses between two bytes, how much of
    them the window's painting (requests to the X server) takes, and the wake-ups of the
    exchange itself, from its command byte to its last byte, counted as the plain client's
    are."""
    title = kit_name + " kit" + setup[1]
    out = os.path.join(WORK, "perf-%s-%s.data" % (kit_name, setup[0]))
    line_fd = line_fd_of(session, kit)
    names = {}
    for task in os.listdir("/proc/%d/task" % session.pid):
        with open("/proc/%d/task/%s/comm" % (session.pid, task)) as f:
            names[task] = f.read().strip()
    recorder = subprocess.Popen(
        ["perf", "record", "-q", "-o", out, "-e", "syscalls:sys_enter_write",
         "-e", "syscalls:sys_enter_writev", "-e", "syscalls:sys_enter_futex",
         "-e", "syscalls:sys_enter_poll", "-e", "syscalls:sys_exit_poll",
         "-e", "sched:sched_switch", "-e", "sched:sched_stat_runtime", "-p", str(session.pid)],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)  # perf says nothing once it records; nothing is timed here
    session.turn("write", "W")
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
    script = subprocess.run(["perf", "script", "-i", out, "-F", "tid,time,event,trace"],
                            capture_output=True, text=True).stdout
    x_requests, pool_wakes, waits, switches, runs = [], [], [], [], []
    main = str(session.pid)
    sent = line_writes(script, main, line_fd)
    for text in script.splitlines():
        fields = text.split()
        if len(fields) < 4:
            continue
        tid, at, event = fields[0], float(fields[1].rstrip(":")), fields[2]
        if event.startswith("sched:sched_stat_runtime:"):
            # The CPU time a thread of the program used since it was last counted.
            spent = TRACE_RUNTIME.search(text)
            if spent:
                runs.append((at, int(spent.group(1)) * 1e-9))
        elif event.startswith("sched:sched_switch:"):
            # A thread of the program that stops running; unless it was preempted ("R"), it
            # waits, and what ends the wait is a wake-up.
            state = TRACE_STATE.search(text)
            if state and state.group(1) not in ("R", "R+", "0"):
                switches.append(at)
        elif event.startswith("syscalls:sys_enter_writev:") and tid == main:
            x_requests.append(at)
        elif event.startswith("syscalls:sys_enter_poll:") and tid == main:
            waits.append([at, None])
        elif event.startswith("syscalls:sys_exit_poll:") and tid == main and waits:
            waits[-1][1] = at
        elif event.startswith("syscalls:sys_enter_futex:") and names.get(tid, "").startswith(
                "Thread (pooled)"):
            pool_wakes.append(at)
    TRACES.append("Pauses between two bytes of one more Write to the %s (not timed), from "
                  "perf's tracepoints:" % title)
    if len(sent) < 257:
        TRACES.append("  (found %d of the write's 257 bytes in the record)" % len(sent))
        return
    sent = sent[-257:]
    gaps = [(sent[k + 1] - sent[k], k) for k in range(256)]
    usual = statistics.median(g for g, _ in gaps)
    painted = [(g, k) for g, k in gaps
               if any(sent[k] < t < sent[k + 1] for t in x_requests + pool_wakes)]
    lost = sum(g - usual for g, _ in painted if g > usual)
    whole = sent[256] - sent[0]
    TRACES.append("  \"W\" to the last byte %.1f ms; the usual pause %.3f ms; %d pauses with "
                  "painting (X requests, Qt's paint threads) in them, %.1f ms longer than usual "
                  "together: %.1f ms without them" % (whole * 1e3, usual * 1e3, len(painted),
                                                     lost * 1e3, (whole - lost) * 1e3))
    for g, k in sorted(gaps, reverse=True)[:3]:
        x = sum(1 for t in x_requests if sent[k] < t < sent[k + 1])
        pool = sum(1 for t in pool_wakes if sent[k] < t < sent[k + 1])
        waited = sum(min(end, sent[k + 1]) - max(start, sent[k]) for start, end in waits
                     if end is not None and start < sent[k + 1] and end > sent[k])
        TRACES.append("    %.2f ms before pattern byte %d: %d X requests, %d calls of the paint "
                      "threads; the main thread waited in poll() %.2f ms of it" % (
                          g * 1e3, k + 1, x, pool, waited * 1e3))
    # The busy look is to be on the X server before the command byte: nothing of it between
    # "W" and the second pattern byte, the first that waits for the kit.
    before = sum(1 for t in x_requests if sent[0] - 0.1 < t < sent[0])
    opening = sum(1 for t in x_requests + pool_wakes if sent[0] < t < sent[2])
    during = sum(1 for t in x_requests if sent[0] < t < sent[256])
    pool = sum(1 for t in pool_wakes if sent[0] < t < sent[256])
    TRACES.append("    the opening: %d X requests in the 100 ms before \"W\", %d X requests or "
                  "paint-thread calls from \"W\" to pattern byte 2 (%.2f ms); during the whole "
                  "write %d X requests, %d paint-thread calls" % (
                      before, opening, (sent[2] - sent[0]) * 1e3, during, pool))
    woken = sum(1 for t in switches if sent[0] < t < sent[256]) / 256.0
    cpu = sum(spent for t, spent in runs if sent[0] < t <= sent[256])
    opening = sum(spent for t, spent in runs if sent[0] - 0.1 < t <= sent[0])
    EXCHANGE[(kit_name, setup[0])] = (woken, 100.0 * cpu / (sent[256] - sent[0]))
    TRACES.append("    the exchange alone, \"W\" to the last byte: %.1f ms of CPU in %.0f ms, %.2f "
                  "wake-ups a byte, all threads; the 100 ms before \"W\" (the click, the busy "
                  "look): %.1f ms of CPU" % (cpu * 1e3, (sent[256] - sent[0]) * 1e3, woken,
                                             opening * 1e3))


def profile_write(session, setup):
    """One more paced Write with perf sampling where the program's CPU goes, by library and by
    function (the function a sample was in, callers left out)."""
    out = os.path.join(WORK, "perf-profile-%s.data" % setup[0])
    recorder = subprocess.Popen(["perf", "record", "-q", "-F", "10000", "-o", out, "-p",
                                 str(session.pid)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)  # nothing is timed here
    session.turn("write", "W")
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
    TRACES.append("Where the program's CPU goes during one more paced Write%s (not timed), from "
                  "perf's samples:" % setup[1])
    for keys, top, limit in (("dso", 6, "1.5"), ("dso,sym", 14, "0.7")):
        report = subprocess.run(["perf", "report", "-i", out, "--stdio", "--no-children",
                                 "--sort", keys, "--percent-limit", limit],
                                capture_output=True, text=True).stdout
        rows = [line.strip() for line in report.splitlines()
                if line.strip() and not line.lstrip().startswith("#")]
        TRACES.extend("  " + " ".join(row.split()) for row in rows[:top])
        if not rows:
            TRACES.append("  (no samples)")


def longest_pauses(calls, main_thread, names):
    """Where the write waits longest between two bytes sent to the kit, and what the program's
    threads do meanwhile."""
    line_fd = None
    sent = []  # (index into calls, time) of every byte written to the kit's line
    for i, (thread, at, text) in enumerate(calls):
        if thread != main_thread or not text.startswith("write("):
            continue
        fd = text[6:].split(",", 1)[0]
        if line_fd is None and text.startswith('write(%s, "W", 1)' % fd):
            line_fd = fd
            sent = [(i, at)]
        elif fd == line_fd and len(sent) <= 256:
            sent.append((i, at))
    if len(sent) < 257:
        return ["  (the write's bytes were not all found in the trace)"]
    gaps = sorted(((sent[k + 1][1] - sent[k][1], k) for k in range(256)), reverse=True)
    whole = sent[256][1] - sent[0][1]
    lines = ["  under strace: \"W\" to the last byte %.1f ms, the median pause between two bytes "
             "%.3f ms; the longest:" % (whole * 1e3, statistics.median(g for g, _ in gaps) * 1e3)]
    for gap, k in gaps[:3]:
        doing = {}
        for thread, _, text in calls[sent[k][0] + 1:sent[k + 1][0]]:
            key = "%s %s" % (names.get(thread, thread), text.split("(", 1)[0])
            doing[key] = doing.get(key, 0) + 1
        what = ", ".join("%s %d" % item for item in sorted(doing.items(), key=lambda i: -i[1])[:6])
        lines.append("    %.2f ms before pattern byte %d, meanwhile: %s" % (gap * 1e3, k + 1, what))
    return lines


def ms(micros):
    return "%.1f ms" % (micros / 1000.0) if micros < 100000 else "%.0f ms" % (micros / 1000.0)


def verdict(ratio, goal):
    if goal is None:
        return ""
    return "<= %.2f  %s" % (goal, "met" if ratio <= goal else "NOT MET")


def sections(results):
    for setup in SETUPS:
        for kit_name in ("unpaced", "paced"):
            rows = results.get((kit_name, setup[0]))
            if rows:
                yield kit_name, setup[0], "%s kit%s" % (kit_name, setup[1]), rows


def report(results):
    tick = os.sysconf("SC_CLK_TCK")
    print("The real program (build/bin/mirelo) under Xvfb, its main window, status bar and")
    print("progress showing, against a plain blocking termios client on the same virtual kit,")
    print("taking turns. Medians of [n] turns each. Paced: %d baud, %.1f ms EEPROM write per byte."
          % (PACED_BAUD, PACED_WRITE_MS))
    print()
    print("Kit-side time, from the command byte to the last reply byte or acknowledgement:")
    line = "  %-28s %10s %13s %8s  %s"
    print(line % ("", "program", "plain client", "ratio", "goal"))
    spreads = []
    for kit_name, setup, title, rows in sections(results):
        print(title)
        for row_name, row in rows.items():
            a = statistics.median(row.program_kit)
            b = statistics.median(row.client_kit)
            goal = GOALS.get((kit_name, setup, row_name))
            label = "%s [%d]" % (row_name, len(row.program_kit))
            if b < 1000:
                # The whole reply fits the pseudo-terminal's buffer and goes at once.
                print(line % (label, ms(a), ms(b), "-", "(the kit hands its reply over at once)"))
            else:
                print(line % (label, ms(a), ms(b), "%.3f" % (a / b), verdict(a / b, goal)))
            spreads.append("  %-46s %9s .. %-9s %9s .. %s" % (
                "%s, %s" % (title, row_name), ms(min(row.program_kit)), ms(max(row.program_kit)),
                ms(min(row.client_kit)), ms(max(row.client_kit))))
    print("(A read's kit-side time is the kit's own sending, whoever reads; the whole command")
    print("below shows what the program adds to it.)")
    print()
    print("Spread of the kit-side times, fastest .. slowest turn: program, plain client")
    print("\n".join(spreads))
    print()
    print("Whole command: the program from the click to its result box showing, the client from")
    print("its command byte to the last byte it read:")
    print(line % ("", "program", "plain client", "ratio", "program's extra"))
    for kit_name, setup, title, rows in sections(results):
        print(title)
        for row_name, row in rows.items():
            a = statistics.median(row.program_whole)
            b = statistics.median(row.client_whole)
            ratio = "%.3f" % (a / b) if b >= 1000 else "-"
            extra = ("+" if a >= b else "-") + ms(abs(a - b))
            print(line % ("%s [%d]" % (row_name, len(row.program_whole)), ms(a), ms(b), ratio,
                          extra))
    print()
    print("A paced Write: CPU of the whole program (all threads, the scheduler's count;")
    print("/proc/PID/stat ticks in brackets) from the click to the kit's last acknowledgement (the")
    print("click, the busy look and the exchange), and wake-ups (voluntary context switches) per")
    print("pattern byte; the client's from its command byte to its last byte:")
    for kit_name, setup, title, rows in sections(results):
        if kit_name != "paced":
            continue
        print(title)
        row = rows["Write"]
        wake_ups = {}
        for who, samples in (("program", row.program_cpu), ("plain client", row.client_cpu)):
            n = len(samples)
            seconds = sum(cpu[1] for cpu, _ in samples) / n
            ticks = sum(cpu[0] for cpu, _ in samples) / n
            voluntary = sum(cpu[2] for cpu, _ in samples) / n
            span = sum(micros for _, micros in samples) * 1e-6 / n
            percent = 100.0 * seconds / span
            wake_ups[who] = voluntary / 256
            goal = ""
            if who == "program" and setup in CPU_GOALS:
                goal = "  goal <= %.1f %%  %s" % (
                    CPU_GOALS[setup], "met" if percent <= CPU_GOALS[setup] else "NOT MET")
            if who == "program":
                who = "program, click to last byte"
            print("  %-29s %5.1f ms (%3.0f ms) in %4.0f ms = %5.2f %% of one core, %.2f wake-ups a "
                  "byte%s" % (who + ":", seconds * 1e3, ticks * 1e3 / tick, span * 1e3, percent,
                              voluntary / 256, goal))
            if who.startswith("program"):
                threads = {}
                for cpu, _ in samples:
                    for name, spent in cpu[4].items():
                        threads[name] = threads.get(name, 0.0) + spent / n
                print("    by thread: " + ", ".join(
                    "%s %.1f ms" % (name, spent * 1e3)
                    for name, spent in sorted(threads.items(), key=lambda t: -t[1])
                    if spent >= 0.0005))
                if setup == "preview" and PREVIEW_ALONE:
                    print("    the preview playing alone, no write: %.2f %% of one core"
                          % PREVIEW_ALONE[-1])
        # The exchange alone, as the client's are counted, from perf's record of one more write.
        alone = None
        if (kit_name, setup) in EXCHANGE:
            alone, cpu = EXCHANGE[(kit_name, setup)]
            goal = ""
            if setup in CPU_GOALS:
                goal = "  goal <= %.1f %%  %s" % (
                    CPU_GOALS[setup], "met" if cpu <= CPU_GOALS[setup] else "NOT MET")
            print("  program, \"W\" to last byte (perf's tracepoints, one more write): %.2f %% "
                  "of one core, %.2f wake-ups a byte%s" % (cpu, alone, goal))
        if setup == "window":
            mine = alone if alone is not None else wake_ups["program"]
            over = mine - wake_ups["plain client"]
            print("  wake-ups a byte of the exchange, the program's over the client's: %+.2f  "
                  "goal <= +%.2f  %s" % (over, WAKE_UP_MARGIN,
                                         "met" if over <= WAKE_UP_MARGIN else "NOT MET"))
    for looks, different in PROGRESS:
        print("The status bar during one more paced Write, looked at every 100 ms (not timed): "
              "%d different pictures in %d looks (%s)" % (
                  different, looks, "the progress moves" if different > looks // 2
                  else "NOT MOVING"))
    if TRACES:
        print()
        print("\n".join(TRACES))


def main():
    display = xinput.Display()
    watch = xinput.WindowWatch()
    layout = learn_layout()
    results = {}
    listening = False
    for setup in SETUPS:
        if setup[2] and not listening:
            # Like a screen reader: with someone listening, the bridge sends the events of
            # the progress bar, the status texts and the windows, not only answers questions.
            pyatspi.Registry.registerEventListener(
                lambda event: None, "object:property-change", "object:value-changed",
                "object:text-changed", "object:state-changed", "object:children-changed",
                "window:", "focus:")
            listening = True
        for kit_name in ("unpaced", "paced"):
            results[(kit_name, setup[0])] = measure(kit_name, setup, layout, display, watch)
    report(results)


if __name__ == "__main__":
    try:
        main()
    except Failure as error:
        print("bench_window: %s" % error)
        sys.exit(1)
