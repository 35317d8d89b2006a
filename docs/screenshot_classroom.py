"""Makes docs/screenshot-classroom.png: the window "キット一括書込み" during a run, with kits done,
kits being written, one that failed its verify, and automatic writing on.
Run it through the end-to-end runner:
    tests/e2e/run.sh docs/screenshot_classroom.py build/bin/mirelo build/bin/mirelo-kitsim
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from drive import Program, text_of, wait_for  # noqa: E402
from kit import VirtualKit  # noqa: E402

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screenshot-classroom.png")
work = os.environ["E2E_WORK"]
# A row of kits on a hub; the COM numbers stand for the first four.
paced = ["--baud", "19200", "--write-ms", "3.4"]
done = [VirtualKit(name="kit%d" % n, options=paced) for n in range(1, 4)]
wrong = VirtualKit(name="kit4", options=paced + ["--store-wrong", "40"])
slow = [VirtualKit(name="kit%d" % n) for n in range(5, 7)]
for kit in slow:
    kit.stop()
kits = done + [wrong] + slow
env = os.environ.copy()
for n in range(1, 5):
    env["MIRELO_COM%d" % n] = kits[n - 1].link
env["MIRELO_PROBE_DEVICES"] = ",".join(k.link for k in kits)
program = Program(env=env)
try:
    main = program.main_window()
    program.leave_port_dialog("CANCEL")
    program.menu(main, "ツール(T)", "すべてのキットに書込み(K)...")
    window = program.window("キット一括書込み")
    table = program.find(window, "table", "キット")
    wait_for("four kits", lambda: table.queryTable().nRows == 4)
    program.click(program.find(window, "push button", "書込み開始(S)"))
    wait_for("the run's summary", lambda: any(text_of(n).startswith("3 台完了")
                                              for n in program.find_all(window, "label")))
    program.click(program.find(window, "check box", "つないだキットに自動で書込む(A)"))
    # Plugged in while the window shows: written as they are found, paced like the real line.
    for kit in slow:
        kit.start(["--baud", "19200", "--write-ms", "12"])
    t = table.queryTable()

    def writing():
        states = [t.getAccessibleAt(r, 3).name for r in range(t.nRows)]
        return t.nRows == 6 and all(s.startswith("書込み中 ") and int(s[5:-1]) >= 30
                                    for s in states[4:])
    wait_for("the new kits being written", writing, timeout=30, interval=0.02)
    x, y, w, h = window.queryComponent().getExtents(0)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), out],
                   check=True)
    print("saved", out)
finally:
    program.kill()
    for kit in kits:
        kit.stop()
