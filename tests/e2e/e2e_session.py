"""A whole session with the real executable and the virtual kit, driven as a user would:
connect, read, save, open, write, restore."""
import os
import random
import subprocess

from drive import INFO, expect_equal, run, wait_for, text_of
from eep import eep_from_table, table_from_eep
from kit import VirtualKit, start_on_com1

WORK = os.environ.get("E2E_WORK", "")


def file_dialog(program, title, path):
    """Types a full file name into the file dialog and accepts it."""
    dialog = program.window(title)
    program.set_text(program.find(dialog, "text", "ファイル名(N):"), path)
    program.close_with(dialog, "開く(O)" if title == "開く" else "保存(S)", "%s dialog" % title)


def whole_session():
    # Any mode 0-7 with a time of 1 to 31: a stored time of 0 (shown as 32) is turned into 31 by
    # the grid's leave rule before Save As reads the grid, so it would not survive the trip.
    random.seed(7)
    kit_pattern = bytes(random.randrange(8) * 32 + random.randrange(1, 32) for _ in range(256))
    kit = VirtualKit(kit_pattern)
    program = None
    try:
        program, main = start_on_com1(kit, selected="COM1")
        program.wait_status(main, "メッセージ", "ﾌｧｰﾑｳｴｱ:KITSIM V1.00")

        # Read the kit, then keep its pattern in a file.
        program.read_kit(main, "データの読出が完了しました。")
        saved = os.path.join(WORK, "from-kit.eep")
        program.menu(main, "ファイル(F)", "名前を付けて保存(A)...")
        file_dialog(program, "名前を付けて保存", saved)
        program.wait_status(main, "メッセージ", "ファイルを保存しました．")
        program.wait_status(main, "ファイル", saved)
        expect_equal(table_from_eep(saved), kit_pattern, "saved file against the kit's bytes")
        subprocess.run(["srec_cat", saved, "-intel", "-o", "/dev/null", "-binary"], check=True)

        # Open another pattern and write it into the kit.
        other = bytes((i % 6) * 32 + 1 + (i * 7) % 31 for i in range(256))
        fixture = os.path.join(WORK, "other.eep")
        with open(fixture, "wb") as f:
            f.write(eep_from_table(other))
        program.menu(main, "ファイル(F)", "開く(O)...")
        file_dialog(program, "開く", fixture)
        program.wait_status(main, "ファイル", fixture)
        program.press(main, "書込み")
        expect_equal(program.answer(INFO, timeout=30), "データの書き込みが完了しました。", "write message")
        program.wait_status(main, "メッセージ", "書込み完了")
        expect_equal(kit.bytes(), other, "the kit's bytes after the write")

        # Restore the kit's default pattern.
        program.menu(main, "ツール(T)", "点滅データをデフォルトに戻す(D)")
        expect_equal(program.answer(INFO, timeout=30), "データの書き込みが完了しました。", "restore message")
        expect_equal(kit.bytes(), b"\xff" * 256, "the kit's bytes after the restore")

        program.menu(main, "ファイル(F)", "終了(X)")
        expect_equal(program.wait_exit(), 0, "exit status")
    finally:
        if program:
            program.kill()
        kit.stop()


def in_sight(node):
    """Whether the node lies inside the table's visible area."""
    import pyatspi
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    table = node.parent
    tx, ty, tw, th = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return w > 0 and h > 0 and tx <= x and x + w <= tx + tw and ty <= y and y + h <= ty + th


def editing_by_keyboard_and_tools_reaches_the_kit():
    kit = VirtualKit(b"\x1f" * 256)
    program = None
    try:
        program, main = start_on_com1(kit, selected="COM1")
        cell = program.grid_cells(main)

        # Step 63, LED1: mode "4" by keyboard (the cursor moves down), time "45", cut to 31
        # when the cell is left. The grid opens at its first steps: the keys take the user
        # down to the last ones.
        program.click(cell(0, 0))
        program.type_keys(["Page_Down"] * 8 + ["Up"])
        wait_for("the view to show step 63", lambda: in_sight(cell(62, 1)))
        program.type_keys("4")
        wait_for("the mode cell to read 4", lambda: text_of(cell(62, 0)) == "4")
        program.click(cell(62, 1))
        program.type_keys("45")
        wait_for("the time cell to read 45", lambda: text_of(cell(62, 1)) == "45")
        program.type_keys(["Down"])
        wait_for("the leave rule to cut 45 to 31", lambda: text_of(cell(62, 1)) == "31")

        # The edit, its cut included, taken back by Ctrl+Z on the grid and made again by either
        # redo key.
        program.chord(["Control_L"], "z")
        wait_for("Ctrl+Z to take the time back", lambda: text_of(cell(62, 1)) == "1")
        program.chord(["Control_L", "Shift_L"], "z")
        wait_for("Ctrl+Shift+Z to make it again", lambda: text_of(cell(62, 1)) == "31")
        program.chord(["Control_L"], "z")
        wait_for("Ctrl+Z once more", lambda: text_of(cell(62, 1)) == "1")
        program.chord(["Control_L"], "y")
        wait_for("Ctrl+Y to make it again", lambda: text_of(cell(62, 1)) == "31")
        expect_equal(text_of(cell(62, 0)), "4", "step 63, LED1 mode, an edit of its own")

        # LED3's time column shifted by +2 with its box and its button.
        program.set_text(program.find(main, "text", "LED3 時間"), "+2")
        program.press(main, "LED3 時間 実行")
        wait_for("LED3's times to read 3", lambda: text_of(cell(0, 5)) == "3")

        # The shift taken back and made again through the Edit menu.
        program.menu(main, "編集(E)", "元に戻す(U)")
        wait_for("LED3's times to read 1 again", lambda: text_of(cell(0, 5)) == "1")
        expect_equal(text_of(cell(62, 1)), "31", "step 63, LED1 time after the undo")
        program.menu(main, "編集(E)", "やり直し(R)")
        wait_for("LED3's times to read 3 once more", lambda: text_of(cell(0, 5)) == "3")

        program.press(main, "書込み")
        expect_equal(program.answer(INFO, timeout=30), "データの書き込みが完了しました。", "write message")
        written = kit.bytes()
        expect_equal(written[4 * 62], 0x81, "step 63, LED1: mode 4, time 31")
        expect_equal(written[2], 0x1D, "step 1, LED3: mode 0, time 3")
        expect_equal(written[4 * 62 + 1], 0x1F, "step 63, LED2 untouched")

        # An edit after the write is unsaved: a read asks first. キャンセル keeps it and asks the
        # kit nothing; 保存しない reads the kit's pattern over it.
        program.click_into(main, cell(60, 0))
        program.type_keys("3")
        wait_for("step 61, LED1 to read 3", lambda: text_of(cell(60, 0)) == "3")
        question = ("パターンの変更が、ファイルにもマイコンにも保存されていません。\n"
                    "保存してから続けますか？")
        program.chord(["Control_L", "Shift_L"], "r")
        expect_equal(program.answer("ﾃﾞｰﾀ未保存", "キャンセル"), question, "the question")
        expect_equal(text_of(cell(60, 0)), "3", "the edit after キャンセル")
        expect_equal(kit.bytes(), written, "the kit after キャンセル")
        program.click_into(main, cell(60, 0))
        program.chord(["Control_L", "Shift_L"], "r")
        expect_equal(program.answer("ﾃﾞｰﾀ未保存", "保存しない(N)"), question, "the question again")
        expect_equal(program.answer(INFO, timeout=30), "データの読出が完了しました。", "read message")
        wait_for("the kit's pattern in step 61", lambda: text_of(cell(60, 0)) == "0")
    finally:
        if program:
            program.kill()
        kit.stop()


run(whole_session, editing_by_keyboard_and_tools_reaches_the_kit)
