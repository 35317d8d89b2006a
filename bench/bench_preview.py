"""CPU of the real program while the pattern preview plays, with its window and its timeline
showing.

Runs through the end-to-end runner (a virtual X server and the accessibility bus through which
the preview is opened, as a user would from the View menu):
    tests/e2e/run.sh bench/bench_preview.py build/bin/mirelo build/bin/mirelo-kitsim
Each figure is the program's own CPU time (user and system, from /proc) over a stretch of wall
time, as a share of one core.
"""
import os
import sys
import time

import pyatspi

from drive import Program, wait_for
from kit import VirtualKit

SECONDS = float(os.environ.get("BENCH_PREVIEW_SECONDS", "10"))
TICK = os.sysconf("SC_CLK_TCK")
LINE = "%-70s %8s"


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def cpu_share(pid, seconds=SECONDS):
    """Per cent of one core over `seconds` of wall time."""
    ticks, started = cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)  # the figure is the CPU used over a stretch of time: nothing to wait for
    used = (cpu_ticks(pid) - ticks) / TICK
    return 100.0 * used / (time.monotonic() - started)


def busiest_pattern():
    """Every LED's light changes in every frame and its step several times a second: modes 1, 2
    and 4 by turns at the shortest times."""
    out = bytearray()
    for step in range(64):
        for led in range(4):
            mode = (1, 2, 4)[(step + led) % 3]
            time_ = 1 if mode != 4 else 2
            out.append((mode << 5) | ((32 - time_) & 0x1F))
    return bytes(out)


def main():
    kit = VirtualKit(busiest_pattern())
    env = os.environ.copy()
    env["MIRELO_COM1"] = kit.link
    program = Program(env=env)
    try:
        pid = program.process.pid
        main = program.window("MIRELO (ゆらき) Version 1.1.1")
        dialog = program.window("COM Port Select")
        program.press(dialog, "OK")
        wait_for("the port dialog to close", lambda: dialog not in program.windows())
        program.press(main, "読出し")
        program.answer("ｲﾝﾌｫﾒｰｼｮﾝ")
        program.wait_status(main, "メッセージ", "読出し完了")

        rows = [("main window alone, preview never opened", cpu_share(pid))]
        program.menu(main, "表示(V)", "プレビュー(P)")
        preview = program.window("パターン プレビュー")
        # The timeline shows below the samples in every row that follows.
        rows.append(("preview playing at x1 (every LED changing every frame)", cpu_share(pid)))

        # The timeline zoomed in (Ctrl and the wheel over it): its playheads move every frame.
        timeline = program.find(preview, None, "タイムライン")
        program.wheel(timeline, 8, ["Control_L"])
        bar = program.find(timeline, "scroll bar")
        wait_for("the timeline zoomed in", lambda: bar.queryValue().maximumValue > 0)
        rows.append(("the same, timeline zoomed in 6 times (playheads move every frame)",
                     cpu_share(pid)))
        program.press(preview, "全体表示")
        wait_for("the whole loop in sight", lambda: bar.queryValue().maximumValue == 0)

        speed = program.find(preview, "combo box")
        entries = program.find(speed, "list")
        program.click(speed)  # opens its list; End and Enter then choose the last entry
        wait_for("the speed list to open",
                 lambda: entries.getState().contains(pyatspi.STATE_SHOWING))
        for key in (0xFF57, 0xFF0D):
            pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
        wait_for("speed x4", lambda: speed.name == "×4")
        rows.append(("preview playing at x4 (a step change every 0.12 s)", cpu_share(pid)))

        program.press(preview, "一時停止")
        program.find(preview, "push button", "再生")
        rows.append(("preview paused", cpu_share(pid)))

        # Modes 0 and 3 keep one light for a whole step: nothing to draw between steps but the
        # timeline's playheads.
        program.menu(main, "ツール(T)", "バッファクリア(C)")
        program.wait_status(main, "メッセージ", "バッファーをクリアしました。")
        program.press(preview, "再生")
        program.find(preview, "push button", "一時停止")
        rows.append(("preview playing a cleared table at x4 (lights steady, steps 0.12 s)",
                     cpu_share(pid)))

        print(LINE % ("figure", "CPU"))
        for what, share in rows:
            print(LINE % (what, "%.2f %%" % share))
        print(LINE % ("goal while playing", "< 3 %"))
    finally:
        program.kill()
        kit.stop()


main()
