"""A classroom of kits with the real executable, through the window "キット一括書込み" and its
real controls: the kit on the editor's own connection and a device that is no kit found as the
window opens, every kit written at once, then automatic writing with kits plugged in one after
another (their links made while the window shows), one pulled out in the middle of its write and
written when it comes back, and the record saved as CSV through its file dialog."""
import csv
import os
import random

import pyatspi

from drive import Program, check, expect_equal, run, text_of, wait_for
from kit import VirtualKit

WORK = os.environ.get("E2E_WORK", "")
WINDOW = "キット一括書込み"


def rows(table):
    """The table's texts, a list per row."""
    t = table.queryTable()
    return [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)] for r in range(t.nRows)]


def row_of(table, device):
    return next((r for r in rows(table) if r[0].startswith(device)), None)


def wait_state(table, device, state, timeout=20):
    return wait_for("%s to read %r" % (device, state),
                    lambda: (row_of(table, device) or [None] * 4)[3] == state, timeout)


def label(program, window, start):
    return wait_for("a label starting %r" % start,
                    lambda: next((text_of(n) for n in program.find_all(window, "label")
                                  if text_of(n).startswith(start)), None))


def a_classroom_of_kits():
    random.seed(36)
    pattern = bytes(random.randrange(8) * 32 + random.randrange(1, 32) for _ in range(256))
    blank = bytes(256)
    editors = VirtualKit(pattern, name="editors")
    other = VirtualKit(options=["--silent"], name="other")
    # Not plugged in yet: their links are named to the search before they exist.
    late = VirtualKit(blank, name="late")
    later = VirtualKit(blank, name="later")
    late.stop()
    later.stop()
    env = os.environ.copy()
    for n in range(2, 5):
        env["MIRELO_COM%d" % n] = os.path.join(WORK, "no-such-tty%d" % n)
    env["MIRELO_COM1"] = editors.link
    env["MIRELO_PROBE_DEVICES"] = ",".join(k.link for k in (editors, other, late, later))
    program = None
    try:
        program = Program(env=env)
        main = program.main_window()
        program.leave_port_dialog("OK")
        program.read_kit(main)

        program.menu(main, "ツール(T)", "すべてのキットに書込み(K)...")
        window = program.window(WINDOW)
        table = program.find(window, "table", "キット")
        label(program, window, "キットでない機器 1 台")
        wait_for("the editor's kit listed", lambda: len(rows(table)) == 1)
        first = rows(table)[0]
        check(first[0].endswith("（エディタの接続）"), "the editor's kit reads %r" % first[0])
        expect_equal(first[1:4], ["COM1", "KITSIM V1.00", "待機"], "the editor's kit")

        program.click(program.find(window, "push button", "書込み開始(S)"))
        label(program, window, "1 台完了、0 台失敗（")
        wait_state(table, editors.link, "完了")
        # The main window was busy meanwhile and is free again.
        wait_for("the main window free",
                 lambda: program.find(main, "push button", "読出し").getState().contains(
                     pyatspi.STATE_ENABLED))

        program.click(program.find(window, "check box", "つないだキットに自動で書込む(A)"))
        # Slow enough to be pulled out in the middle of its write.
        late.start(["--write-ms", "25"])
        wait_for("the late kit being written",
                 lambda: (row_of(table, late.link) or [""] * 4)[3].startswith("書込み中 "), 20)
        late.stop()
        wait_state(table, late.link, "失敗：外されました")
        late.start()
        wait_state(table, late.link, "完了")
        later.start()
        wait_state(table, later.link, "完了")
        for kit in (editors, late, later):
            expect_equal(kit.bytes(), pattern, "%s's EEPROM" % kit.link)
        label(program, window, "この画面で完了したキット：3 台")
        label(program, window, "%s 完了" % later.link)

        record = os.path.join(WORK, "record.csv")
        program.click(program.find(window, "push button", "記録を保存(L)..."))
        dialog = program.window("記録を保存")
        program.set_text(program.find(dialog, "text", "ファイル名(N):"), record)
        program.close_with(dialog, "保存(S)", "record dialog")
        wait_for("the record saved", lambda: os.path.exists(record))
        with open(record, encoding="utf-8-sig", newline="") as f:
            lines = list(csv.reader(f))
        expect_equal(lines[0], ["時刻", "機器", "COM", "ファームウェア", "結果", "理由", "秒"],
                     "the record's header")
        expect_equal([(l[1], l[4], l[5]) for l in lines[1:]],
                     [(editors.link, "完了", ""), (late.link, "失敗", "外されました"),
                      (late.link, "完了", ""), (later.link, "完了", "")], "the record")
        expect_equal(lines[1][2], "COM1", "the editor's kit's COM")

        program.close_with(window, "閉じる", "window", click=True)
        check(program.main_window() is not None, "the main window went")
    finally:
        if program:
            program.kill()
        for kit in (editors, other, late, later):
            kit.stop()


run(a_classroom_of_kits)
