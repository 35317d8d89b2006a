"""Patterns to start from, driven as a new user would: an example opened from the File menu
and written to the kit."""
import os

from drive import Program, check, expect_equal, run, wait_for, text_of
from eep import table_from_eep
from kit import VirtualKit

CAPTION = "MIRELO (ゆらき) Version 1.1.1"
INFO = "ｲﾝﾌｫﾒｰｼｮﾝ"
EXAMPLES = os.path.join(os.path.dirname(os.environ.get("MIRELO", "")), "examples")


def start(kit):
    env = os.environ.copy()
    env["MIRELO_COM1"] = kit.link
    program = Program(env=env)
    main = program.window(CAPTION)
    dialog = program.window("COM Port Select")
    program.press(dialog, "OK")
    wait_for("the port dialog to close", lambda: dialog not in program.windows())
    return program, main


def an_example_opened_from_the_menu_reaches_the_kit():
    kit = VirtualKit(b"\x1f" * 256)
    program = None
    try:
        program, main = start(kit)
        cell = program.find(main, "table").queryTable().getAccessibleAt

        program.menu(main, "ファイル(F)", "サンプルを開く(E)", "ウェーブ")
        program.wait_status(main, "ファイル", "サンプル「ウェーブ」")
        # Step 1: LED1 rises and falls, LED2 is off; step 2 the other way round.
        wait_for("the wave in the grid", lambda: text_of(cell(0, 0)) == "4")
        expect_equal([text_of(cell(r, c)) for r in (0, 1) for c in (0, 1, 2, 3)],
                     ["4", "6", "0", "6", "0", "6", "4", "6"], "steps 1 and 2 of LED1 and LED2")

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


run(an_example_opened_from_the_menu_reaches_the_kit)
