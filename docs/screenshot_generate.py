"""Makes docs/screenshot-generate.png: a chase made with パターン生成 over steps 1 to 16 of LED1
to LED3, the dialog beside the editor that shows the result. Run it through the end-to-end
runner:
    tests/e2e/run.sh docs/screenshot_generate.py build/bin/mirelo build/bin/mirelo-kitsim
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import pyatspi  # noqa: E402
from drive import Program, text_of, wait_for  # noqa: E402
from kit import VirtualKit  # noqa: E402


def grab(win, name):
    x, y, w, h = win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    part = os.path.join(os.environ["E2E_WORK"], name)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), part],
                   check=True)
    return part


out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screenshot-generate.png")
kit = VirtualKit(b"\x1f" * 256)
env = os.environ.copy()
env["MIRELO_COM1"] = kit.link
program = Program(env=env)
try:
    main = program.window("MIRELO (ゆらき) Version 1.1.1")
    dialog = program.window("COM Port Select")
    program.press(dialog, "OK")
    wait_for("the port dialog to close", lambda: dialog not in program.windows())
    cell = program.find(main, "table").queryTable().getAccessibleAt
    program.click(cell(0, 0))  # a cell in view: the grid shows its first rows at first
    program.chord(["Control_L"], "Home")
    for _ in range(15):
        program.chord(["Shift_L"], "Down")
    for _ in range(4):
        program.chord(["Shift_L"], "Right")
    wait_for("the selection", lambda: cell(15, 4).getState().contains(pyatspi.STATE_SELECTED))

    program.menu(main, "編集(E)", "パターン生成(G)...")
    generator = program.window("パターン生成")
    dialog_part = grab(generator, "dialog.png")
    program.click(program.find(generator, "push button", "OK"))
    wait_for("the dialog to close", lambda: generator not in program.windows())
    wait_for("the chase in the grid", lambda: text_of(cell(1, 2)) == "3")
    main_part = grab(main, "main.png")
    subprocess.run(["convert", "-background", "#e4e4e4", "-gravity", "north", main_part,
                    "-size", "12x1", "xc:#e4e4e4", dialog_part, "+append", out], check=True)
    print("saved", out)
finally:
    program.kill()
    kit.stop()
