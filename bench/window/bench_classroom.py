"""The window "キット一括書込み" of the real program with a classroom of virtual kits paced like
the real line (19200 baud, 3.4 ms per EEPROM byte), under a real X server:

  1. CPU of the program with the window open and nothing plugged in, against the main window
     alone (goal: under 0.5 % of a core);
  2. one kit written and verified from the window (書込み開始), then twenty at once (goal: the
     twenty in at most 1.10 x the time of the one), timed from the click to the last kit's
     read-back as the kits' own timing files tell it; meanwhile the main window and the batch
     window are pinged through the X server (the window manager's _NET_WM_PING, which Qt answers
     from its event loop) and the longest wait is the longest event-loop stall (goal: none above
     50 ms);
  3. with automatic writing on, kits plugged in one after another: from the moment the kit's
     device appears (its link is made) to the end of its write and of its read-back (goal: the
     write within 1.5 s); paced kits, and unpaced ones for the search's own share.

Run through tests/e2e/run.sh (it sets MIRELO, KITSIM and E2E_WORK). BENCH_TURNS=N sets the turns
of step 2 (3 by default). Buttons are pressed with real clicks found through the accessibility
tree, so the bridge is on throughout.
"""
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xinput  # noqa: E402
from drive import Program, text_of, wait_for  # noqa: E402
from kit import VirtualKit  # noqa: E402

CAPTION = "MIRELO (ゆらき) Version 1.1.1"
WINDOW = "キット一括書込み"
WORK = os.environ["E2E_WORK"]
HERE = os.path.dirname(os.path.abspath(__file__))
PACED = ["--baud", "19200", "--write-ms", "3.4"]
KITS = 20
TURNS = int(os.environ.get("BENCH_TURNS", "3"))
LATER = 5
IDLE_SECONDS = 10


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_cpu(pid, seconds):
    time.sleep(1)  # what opening the window set off is over
    before, started = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - before) / (time.monotonic() - started)


DEVICES = os.path.join(WORK, "dev")


class TimedKit(VirtualKit):
    """A kit whose device appears in a folder of devices only, as on a real system, apart from
    its files, which it keeps writing."""

    def __init__(self, name, options):
        self.timing = os.path.join(WORK, name + "-timing")
        os.makedirs(DEVICES, exist_ok=True)
        super().__init__(options=list(options) + ["--timing", self.timing], name=name,
                         link=os.path.join(DEVICES, name))

    def exchange_ms(self, letter):
        """The kit's own time for its last exchange of that letter, in milliseconds."""
        with open(self.timing) as f:
            times = [int(line.split()[1]) for line in f if line.startswith(letter)]
        return times[-1] / 1000

    def lines(self, letter):
        try:
            with open(self.timing) as f:
                return sum(1 for line in f if line.startswith(letter))
        except FileNotFoundError:
            return 0


def wait_until(predicate, timeout=60):
    """Polls every 2 ms; the moment the predicate held, on the monotonic clock."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return time.monotonic()
        time.sleep(0.002)
    raise RuntimeError("timed out")


class Pings:
    """The event-loop pings of the program's windows, for as long as the object lives."""

    def __init__(self, titles):
        found = xinput.windows()
        self.processes = []
        for title in titles:
            window = next(w for w, *_ in found[title] if xinput.viewable(w))
            self.processes.append((title, subprocess.Popen(
                [sys.executable, os.path.join(HERE, "eventloopping.py"), window, "10"],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)))

    def results(self):
        out = {}
        for title, process in self.processes:
            process.stdin.close()
            out[title] = json.loads(process.stdout.read())
            process.wait()
        return out


kit_side = []


def write_all(program, window, kits):
    """書込み開始 with a click; seconds from the click to the last kit's read-back."""
    before = {kit: kit.lines("R") for kit in kits}
    button = program.find(window, "push button", "書込み開始(S)")
    wait_for("the start button enabled", lambda: button.getState().contains(
        __import__("pyatspi").STATE_ENABLED))
    started = time.monotonic()
    program.click(button)
    ended = wait_until(lambda: all(kit.lines("R") > before[kit] for kit in kits))
    kit_side.append(statistics.median(kit.exchange_ms("W") + kit.exchange_ms("R") for kit in kits))
    return ended - started


def rows(table):
    return table.queryTable().nRows


def label_starting(program, window, start):
    return next((text_of(n) for n in program.find_all(window, "label")
                 if text_of(n).startswith(start)), None)


def searched(program, window):
    label = next((n for n in program.find_all(window, "label")
                  if text_of(n) == "キットを探しています…"), None)
    return label is None or not label.getState().contains(__import__("pyatspi").STATE_SHOWING)


def plug_in_later(program, kits):
    """Each kit started once the one before it is done: (seconds to its write's end, to its
    read-back's end) from the moment its device appeared."""
    out = []
    for kit in kits:
        # A pupil's kit a while after the one before, as in a classroom (and after the rate
        # limit of the look that the last kit's own changes set off).
        time.sleep(1.5)
        kit.start(kit.options_given)
        appeared = os.lstat(kit.link).st_mtime
        now_real, now_mono = time.time(), time.monotonic()
        written = wait_until(lambda: kit.lines("W") > 0, 20)
        verified = wait_until(lambda: kit.lines("R") > 0, 20)
        offset = now_real - now_mono
        out.append((written + offset - appeared, verified + offset - appeared))
    return out


def main():
    kits = [TimedKit("kit%02d" % n, PACED) for n in range(1, KITS + 1)]
    later = [TimedKit("later%d" % n, PACED) for n in range(1, LATER + 1)]
    unpaced = [TimedKit("unpaced%d" % n, []) for n in range(1, 4)]
    for kit in kits + later + unpaced:
        kit.stop()
    env = os.environ.copy()
    for n in range(1, 5):
        env["MIRELO_COM%d" % n] = os.path.join(DEVICES, "no-such-tty%d" % n)
    env["MIRELO_PROBE_DEVICES"] = ",".join(k.link for k in kits + later + unpaced)
    program = Program(env=env)
    results = {}
    try:
        main_window = program.main_window()
        program.leave_port_dialog("CANCEL")
        results["idle_main"] = idle_cpu(program.process.pid, IDLE_SECONDS)
        program.menu(main_window, "ツール(T)", "すべてのキットに書込み(K)...")
        window = program.window(WINDOW)
        table = program.find(window, "table", "キット")
        results["idle_window"] = idle_cpu(program.process.pid, IDLE_SECONDS)

        kits[0].start(kits[0].options_given)
        wait_for("one kit listed", lambda: rows(table) == 1 and searched(program, window), 30)
        pings = Pings([CAPTION, WINDOW])
        results["one"] = [write_all(program, window, kits[:1]) for _ in range(TURNS)]
        results["kit_one"] = statistics.median(kit_side)
        kit_side.clear()
        results["pings_one"] = pings.results()

        for kit in kits[1:]:
            kit.start(kit.options_given)
        wait_for("twenty kits listed", lambda: rows(table) == KITS and searched(program, window), 60)
        pings = Pings([CAPTION, WINDOW])
        results["all"] = [write_all(program, window, kits) for _ in range(TURNS)]
        results["kit_all"] = statistics.median(kit_side)
        results["pings_all"] = pings.results()
        check = label_starting(program, window, "%d 台完了、0 台失敗" % KITS)
        if not check:
            raise RuntimeError("the run did not end with every kit done: %s"
                               % label_starting(program, window, ""))

        program.click(program.find(window, "check box", "つないだキットに自動で書込む(A)"))
        results["later"] = plug_in_later(program, later)
        results["later_unpaced"] = plug_in_later(program, unpaced)
    finally:
        program.kill()
        for kit in kits + later + unpaced:
            kit.stop()
    report(results)


def verdict(value, goal):
    return "meets" if value <= goal else "MISSES"


def report(r):
    one, every = statistics.median(r["one"]), statistics.median(r["all"])
    ratio = every / one
    print("The window キット一括書込み, paced kits (19200 baud, 3.4 ms a byte); %d turns." % TURNS)
    print("%-62s %8.2f %%" % ("CPU, main window alone, nothing plugged", r["idle_main"]))
    print("%-62s %8.2f %%   goal < 0.5 %%: %s" % ("CPU, window open, nothing plugged",
                                                 r["idle_window"], verdict(r["idle_window"], 0.5)))
    print("%-62s %8.3f s" % ("one kit written and verified, click to read-back", one))
    print("%-62s %8.3f s" % ("%d kits at once, click to the last read-back" % KITS, every))
    print("%-62s %8.3f x   goal <= 1.10: %s" % ("%d kits against one" % KITS, ratio,
                                                verdict(ratio, 1.10)))
    print("%-62s %8.3f x   (%.0f ms against %.0f ms)" % (
        "kit side, a kit's own write and read-back, %d against one" % KITS,
        r["kit_all"] / r["kit_one"], r["kit_all"], r["kit_one"]))
    for key, what in (("pings_one", "one kit"), ("pings_all", "%d kits" % KITS)):
        for title, p in r[key].items():
            name = "main window" if title == CAPTION else "batch window"
            print("%-62s %8.1f ms  (%d pings, %d above 50 ms)%s" % (
                "longest event-loop wait, %s, %s" % (what, name), p["longest_ms"] or -1,
                p["pings"], p["above_50ms"],
                "" if key != "pings_all" else "   goal none above 50 ms: " +
                ("meets" if p["above_50ms"] == 0 else "MISSES")))
    for key, what in (("later", "paced"), ("later_unpaced", "unpaced")):
        written = [w for w, _ in r[key]]
        verified = [v for _, v in r[key]]
        print("%-62s %8.3f s   (worst %.3f s)%s" % (
            "plugged in later, %s: device appears to its write's end" % what,
            statistics.median(written), max(written),
            "   goal <= 1.5 s: " + verdict(max(written), 1.5)))
        print("%-62s %8.3f s   (worst %.3f s)" % (
            "plugged in later, %s: device appears to its read-back's end" % what,
            statistics.median(verified), max(verified)))


main()
