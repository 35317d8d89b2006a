"""Makes docs/screenshot.png: the editor after reading the virtual kit.
Run it through the end-to-end runner:
    tests/e2e/run.sh docs/screenshot.py build/bin/mirelo build/bin/mirelo-kitsim
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from drive import Program, wait_for  # noqa: E402
from kit import VirtualKit  # noqa: E402

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screenshot.png")
kit = VirtualKit()  # the simulator's own default pattern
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
    x, y, w, h = main.queryComponent().getExtents(0)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), out],
                   check=True)
    print("saved", out)
finally:
    program.kill()
    kit.stop()
