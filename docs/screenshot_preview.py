"""Makes docs/screenshot-preview.png: the editor with the pattern preview and its timeline open
beside it.
Run it through the end-to-end runner:
    tests/e2e/run.sh docs/screenshot_preview.py build/bin/mirelo build/bin/mirelo-kitsim
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import pyatspi  # noqa: E402
from drive import Program, wait_for  # noqa: E402
from kit import VirtualKit  # noqa: E402


def pattern():
    """Each LED its own way: rising, pulsing, falling, on and off by turns."""
    out = bytearray()
    for step in range(64):
        for mode, time_ in ((1, 17 + step % 8), (4, 20 + step % 5), (2, 22),
                            (3 if step % 2 else 0, 25)):
            out.append((mode << 5) | ((32 - time_) & 0x1F))
    return bytes(out)


out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screenshot-preview.png")
kit = VirtualKit(pattern())
env = os.environ.copy()
env["MIRELO_COM1"] = kit.link
program = Program(env=env)
try:
    main = program.window("MIRELO (ゆらき) Version 1.1.1")
    dialog = program.window("COM Port Select")
    program.press(dialog, "OK")
    wait_for("the port dialog to close", lambda: dialog not in program.windows())
    program.press(main, "読出し")
    program.answer("ｲﾝﾌｫﾒｰｼｮﾝ")
    program.wait_status(main, "メッセージ", "読出し完了")
    program.menu(main, "表示(V)", "プレビュー(P)")
    preview = program.window("パターン プレビュー")
    # The read leaves the grid where it was, at the first steps, which the preview plays first.
    # The timeline a little closer, so that the blocks show their light and numbers, with a
    # block selected.
    timeline = program.find(preview, None, "タイムライン")
    program.wheel(timeline, 3, ["Control_L"], 70)
    x, y, w, h = timeline.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + 150, y + h // 2 - 10, "b1c")
    wait_for("a block of LED2 selected", lambda: timeline.description.startswith("LED2、"))
    for key in (0xFF50, 0xFF53, 0xFF53, 0xFF53, 0xFF53):  # Home, then Right to step 5
        pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
    wait_for("LED2's step 5 selected", lambda: timeline.description.startswith(
        "LED2、ステップ 5、"))
    # A moment of playing, so that the samples show different lights.
    wait_for("LED1 at step 4", lambda: program.find(preview, None, "LED1").description
             .startswith("ステップ 4、"), timeout=30, interval=0.01)
    time.sleep(0.5)
    # Each window on its own, side by side on a plain background: the virtual screen around
    # them is black.
    parts = []
    for index, win in enumerate((main, preview)):
        x, y, w, h = win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        part = os.path.join(os.environ["E2E_WORK"], "part%d.png" % index)
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), part],
                       check=True)
        parts.append(part)
    subprocess.run(["convert", "-background", "#e4e4e4", "-gravity", "north", parts[0],
                    "-size", "12x1", "xc:#e4e4e4", parts[1], "+append", out], check=True)
    print("saved", out)
finally:
    program.kill()
    kit.stop()
