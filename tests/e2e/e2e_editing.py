"""Authoring in the grid with real keys and mouse: ranges, the system clipboard shared with
another program, inserting and removing steps, each undone, and the result written to the kit."""
import os
import subprocess

import pyatspi

from drive import INFO, check, expect_equal, run, wait_for, text_of
from kit import VirtualKit, start_on_com1

TOOL = os.environ.get("CLIPBOARD_TOOL", "")


def pattern():
    """Every step differs, and none is the cleared state: modes 1 to 5, times 2 to 30."""
    return bytes(((1 + (i // 4 + i % 4) % 5) << 5) | (32 - (2 + (i * 7) % 29)) for i in range(256))


class Clipboard:
    """Another program's end of the clipboard."""

    def __init__(self):
        self.owner = None

    def set(self, text):
        self.stop()
        self.owner = subprocess.Popen([TOOL, "set"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.owner.stdin.write(text.encode())
        self.owner.stdin.close()
        expect_equal(self.owner.stdout.readline().strip(), b"ready", "the clipboard tool")

    @staticmethod
    def get():
        return subprocess.run([TOOL, "get"], check=True, capture_output=True,
                              timeout=30).stdout.decode()

    def stop(self):
        if self.owner and self.owner.poll() is None:
            self.owner.kill()
            self.owner.wait()


def grid_texts(cell):
    return [[text_of(cell(r, c)) for c in range(8)] for r in range(64)]


def selected(node):
    return node.getState().contains(pyatspi.STATE_SELECTED)


def authoring_with_ranges_the_clipboard_and_steps():
    kit = VirtualKit(pattern())
    clipboard = Clipboard()
    program = None
    try:
        program, main = start_on_com1(kit)
        program.read_kit(main)
        table = program.find(main, "table")
        cell = table.queryTable().getAccessibleAt
        read = grid_texts(cell)

        # The corner heading selects everything and gives the grid the focus.
        heading = program.find(table, "table column header", "LED1 mode")
        x, y, w, h = heading.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(x - 6, y + h // 2, "b1c")
        wait_for("everything selected", lambda: selected(cell(0, 0)) and selected(cell(63, 7)))

        # Four steps of LED1, by a click and a Shift+click, copied for another program.
        program.chord(["Control_L"], "Home")
        wait_for("step 1 in sight", lambda: not selected(cell(40, 3)))
        program.click(cell(0, 0))
        program.click(cell(3, 1), ["Shift_L"])
        wait_for("steps 1 to 4 of LED1 selected", lambda: selected(cell(2, 1)))
        check(not selected(cell(4, 0)) and not selected(cell(0, 2)), "only LED1's steps 1-4")
        program.chord(["Control_L"], "c")
        program.wait_status(main, "メッセージ", "8 個のセルをコピーしました。")
        led1 = [read[r][0:2] for r in range(4)]
        expect_equal(Clipboard.get(), "".join("%s\t%s\n" % tuple(pair) for pair in led1),
                     "the clipboard as another program reads it")

        # ... pasted onto LED3, and onto the end of the pattern.
        program.click(cell(0, 4))
        program.chord(["Control_L"], "v")
        program.wait_status(main, "メッセージ", "8 個のセルを貼り付けました。")
        expect_equal([[text_of(cell(r, c)) for c in (4, 5)] for r in range(4)], led1, "LED3")
        program.chord(["Control_L"], "End")
        program.click(cell(60, 0))
        program.chord(["Control_L"], "v")
        wait_for("steps 61-64 of LED1", lambda: [[text_of(cell(r, c)) for c in (0, 1)]
                                                 for r in range(60, 64)] == led1)

        # A block typed in a spreadsheet, with its CRLF line ends and a blank.
        clipboard.set("3\t20\r\n0\t 7\r\n")
        program.chord(["Control_L"], "Home")
        program.click(cell(9, 2))
        program.chord(["Control_L"], "v")
        program.wait_status(main, "メッセージ", "4 個のセルを貼り付けました。")
        expect_equal([text_of(cell(9, 2)), text_of(cell(9, 3)), text_of(cell(10, 2)),
                      text_of(cell(10, 3))], ["3", "20", "0", "7"], "the spreadsheet's block")

        # A value the kit cannot take refuses the whole paste; a megabyte is refused at once,
        # and the window answers all the while. Each refusal comes in a box, whole, and stays
        # on the message panel.
        before = grid_texts(cell)
        clipboard.set("1\t2\n1\t40\n")
        program.chord(["Control_L"], "v")
        refused = ("貼り付けできません：ステップ 11 の LED2 の時間に「40」は入りません"
                   "（1～32 の整数）。")
        expect_equal(program.answer("貼り付け失敗"), refused, "the refused paste's box")
        program.wait_status(main, "メッセージ", refused)
        program.click_into(main, cell(9, 2))
        clipboard.set("1\t2\t3\t4\t5\t6\t7\t8\n" * 65536)
        program.chord(["Control_L"], "v")
        refused = "クリップボードのテキストが長すぎるため貼り付けできません（262144 文字まで）。"
        expect_equal(program.answer("貼り付け失敗", timeout=60), refused, "the long paste's box")
        program.wait_status(main, "メッセージ", refused)
        program.click_into(main, cell(9, 2))
        expect_equal(grid_texts(cell), before, "the grid after the refused pastes")

        # A step inserted in the middle of the pattern by its step number and the key, and
        # taken out again.
        program.click(program.find(table, "table row header", "8"))
        wait_for("step 8 selected", lambda: selected(cell(7, 0)) and selected(cell(7, 7)))
        program.chord(["Control_L", "Shift_L"], "i")
        program.wait_status(main, "メッセージ", "1 ステップを挿入しました。ステップ 64 より後ろに"
                                              "押し出された 1 ステップのデータは消えました。")
        expect_equal([text_of(cell(7, c)) for c in range(8)], ["0", "1"] * 4, "the new step 8")
        expect_equal([text_of(cell(8, c)) for c in range(8)], before[7], "the old step 8, moved")
        program.chord(["Control_L", "Shift_L"], "l")
        program.wait_status(main, "メッセージ", "1 ステップを削除しました。")
        expect_equal([text_of(cell(7, c)) for c in range(8)], before[7], "step 8 back")

        # The grid's context menu, by a right click inside the selection: its copy item.
        # A popup menu is no part of the window's tree: its copy item is chosen by its access
        # key, which reaches the menu that the click before it opened.
        program.click(cell(7, 5), button="b3c")
        program.type_keys("c")
        program.wait_status(main, "メッセージ", "8 個のセルをコピーしました。")
        expect_equal(Clipboard.get(), "\t".join(before[7]) + "\n", "step 8 from the context menu")

        # Every change taken back, one Ctrl+Z each: remove, insert, the block, the two copies.
        for _ in range(5):
            program.chord(["Control_L"], "z")
        wait_for("the pattern as read", lambda: grid_texts(cell) == read, timeout=30)
        # The two copies made again, and written to the kit.
        program.chord(["Control_L"], "y")
        program.chord(["Control_L"], "y")
        wait_for("steps 61-64 of LED1 again", lambda: text_of(cell(63, 1)) == led1[3][1])
        program.press(main, "書込み")
        expect_equal(program.answer(INFO, timeout=30), "データの書き込みが完了しました。", "write")
        written = kit.bytes()
        for step in range(4):
            expect_equal(written[4 * step + 2], written[4 * step], "step %d: LED3 as LED1" % (step + 1))
            expect_equal(written[4 * (60 + step)], written[4 * step],
                         "step %d: LED1 as step %d" % (61 + step, step + 1))
    finally:
        clipboard.stop()
        if program:
            program.kill()
        kit.stop()


if __name__ == "__main__":
    if not TOOL:
        print("SKIP: CLIPBOARD_TOOL is not set")
        raise SystemExit(77)
    run(authoring_with_ranges_the_clipboard_and_steps)
