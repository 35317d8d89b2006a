"""Patterns to start from, driven as a new user would: an example opened from the File menu
and written to the kit; a chase made with the generator, undone, and made again with another
time."""
import os

import pyatspi

from drive import INFO, check, expect_equal, run, wait_for, text_of
from eep import table_from_eep
from kit import VirtualKit, start_on_com1

EXAMPLES = os.path.join(os.path.dirname(os.environ.get("MIRELO", "")), "examples")


def an_example_opened_from_the_menu_reaches_the_kit():
    kit = VirtualKit(b"\x1f" * 256)
    program = None
    try:
        program, main = start_on_com1(kit)
        cell = program.grid_cells(main)

        program.menu(main, "ファイル(F)", "サンプルを開く(E)", "ウェーブ")
        program.wait_status(main, "ファイル", "サンプル「ウェーブ」")
        # Step 1: LED1 rises and falls, LED2 is dark as long (time 19 off lasts as long as time
        # 6 rising and falling); step 2 the other way round.
        wait_for("the wave in the grid", lambda: text_of(cell(0, 0)) == "4")
        expect_equal([text_of(cell(r, c)) for r in (0, 1) for c in (0, 1, 2, 3)],
                     ["4", "6", "0", "19", "0", "19", "4", "6"], "steps 1 and 2 of LED1 and LED2")

        program.press(main, "書込み")
        expect_equal(program.answer(INFO, timeout=30), "データの書き込みが完了しました。", "write message")
        expect_equal(kit.bytes(), table_from_eep(os.path.join(EXAMPLES, "wave.eep")),
                     "the kit's bytes against the example's file")

        # The example is not the user's file: Save has none to write to.
        program.menu(main, "ファイル(F)", "上書き保存(S)")
        expect_equal(program.answer(INFO), "ファイルがオープンされていません．", "Save's message")

        # One step to undo: the cleared pattern is back.
        program.menu(main, "編集(E)", "元に戻す(U)")
        wait_for("the cleared pattern back", lambda: text_of(cell(0, 0)) == "0")
        check(text_of(cell(1, 2)) == "0", "step 2, LED2 after the undo")
    finally:
        if program:
            program.kill()
        kit.stop()


def set_value(program, dialog, named, value):
    """A spin box set as a screen reader sets it, through its value."""
    box = program.find(dialog, "spin button", named)
    box.queryValue().currentValue = value
    wait_for("%s to read %d" % (named, value), lambda: int(box.queryValue().currentValue) == value)


def generate(program, main, choose):
    program.menu(main, "編集(E)", "パターン生成(G)...")
    dialog = program.window("パターン生成")
    choose(dialog)
    # A real click on OK.
    program.close_with(dialog, "OK", "generator dialog", click=True)


def a_chase_made_undone_and_made_again_with_another_time():
    kit = VirtualKit(b"\x1f" * 256)
    program = None
    try:
        program, main = start_on_com1(kit)
        cell = program.grid_cells(main)

        # Steps 1 to 16 of LED1 to LED3 selected with real keys: Ctrl+Home to the first cell,
        # then Shift with the arrows.
        program.click(cell(0, 0))  # a cell in view: the grid shows its first rows at first
        program.chord(["Control_L"], "Home")
        for _ in range(15):
            program.chord(["Shift_L"], "Down")
        for _ in range(4):
            program.chord(["Shift_L"], "Right")
        wait_for("steps 1 to 16 of LED1 to LED3 selected",
                 lambda: cell(15, 4).getState().contains(pyatspi.STATE_SELECTED))

        def chase_over_sixteen_steps(dialog):
            program.click(program.find(dialog, "list item", "順番に点灯"))
            expect_equal(int(program.find(dialog, "spin button", "最初のステップ").queryValue()
                             .currentValue), 1, "the first step from the selection")
            expect_equal(int(program.find(dialog, "spin button", "最後のステップ").queryValue()
                             .currentValue), 16, "the last step from the selection")
            led4 = program.find(dialog, "check box", "LED4")
            check(not led4.getState().contains(pyatspi.STATE_CHECKED),
                  "LED4 is outside the selection")
            set_value(program, dialog, "時間", 1)

        generate(program, main, chase_over_sixteen_steps)
        wait_for("the chase in the grid", lambda: text_of(cell(1, 2)) == "3")
        expect_equal([text_of(cell(r, c)) for r in (0, 1, 2, 3) for c in (0, 2, 4, 6)],
                     ["3", "0", "0", "0", "0", "3", "0", "0", "0", "0", "3", "0", "3", "0", "0", "0"],
                     "the modes of steps 1 to 4")
        expect_equal(text_of(cell(16, 0)), "0", "step 17 is not written")

        # Undone with a real Ctrl+Z. Without a window manager nothing gives the main window
        # the keyboard back when the dialog closes: a click on its status bar does, and leaves
        # the grid's selection as it is.
        program.click_into(main, program.find(main, "status bar"))
        program.chord(["Control_L"], "z")
        wait_for("the chase undone", lambda: text_of(cell(1, 2)) == "0")

        # Made again with time 9, on the same selection: the dialog has kept the chase.
        def again(dialog):
            set_value(program, dialog, "時間", 9)

        generate(program, main, again)
        wait_for("the chase with time 9", lambda: text_of(cell(15, 1)) == "9")
        expect_equal(text_of(cell(15, 6)), "0", "step 16, LED4 mode still untouched")
        expect_equal(text_of(cell(15, 7)), "1", "step 16, LED4 time still untouched")
        expect_equal(text_of(cell(16, 1)), "1", "step 17, LED1 time")

        program.press(main, "書込み")
        expect_equal(program.answer(INFO, timeout=30), "データの書き込みが完了しました。", "write message")
        written = kit.bytes()
        expect_equal(written[0], 3 * 32 + (32 - 9), "step 1, LED1: mode 3, time 9")
        expect_equal(written[4 * 15 + 0], 3 * 32 + (32 - 9), "step 16, LED1: mode 3, time 9")
        expect_equal(written[4 * 15 + 3], 0x1F, "step 16, LED4 untouched")
    finally:
        if program:
            program.kill()
        kit.stop()


run(an_example_opened_from_the_menu_reaches_the_kit,
    a_chase_made_undone_and_made_again_with_another_time)
