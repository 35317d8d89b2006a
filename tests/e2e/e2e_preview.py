"""The pattern preview in the real program, followed as a screen reader follows it: the LED
samples' names and descriptions, pausing, stepping, and edits of the grid showing at once."""
import re

import pyatspi

from drive import check, expect_equal, run, wait_for, text_of
from kit import VirtualKit, start_on_com1

DESCRIPTION = re.compile(r"^ステップ (\d+)、モード (\d)、時間 (\d+)、明るさ (\d+)%$")


def pattern():
    """LED1 rises in the odd steps and is on in the even ones (1 s each); the rest is off."""
    out = bytearray(b"\x1f" * 256)
    for step in range(64):
        out[4 * step] = ((1 if step % 2 == 0 else 3) << 5) | (32 - 17)
    return bytes(out)


def following_the_pattern_step_by_step():
    kit = VirtualKit(pattern())
    program = None
    try:
        program, main = start_on_com1(kit)
        program.read_kit(main)

        program.menu(main, "表示(V)", "プレビュー(P)")
        preview = program.window("パターン プレビュー")
        samples = [program.find(preview, None, "LED%d" % n) for n in range(1, 5)]
        led1 = samples[0]
        for sample in samples:
            check(DESCRIPTION.match(sample.description),
                  "%s: description %r" % (sample.name, sample.description))
        for button in ("一時停止", "最初から", "次のステップ"):
            program.find(preview, "push button", button)
        program.find(preview, "label", "速さ")

        # Playing: the description follows the light several times a second.
        first = led1.description
        wait_for("LED1's description to move on", lambda: led1.description != first, timeout=5)

        program.press(preview, "一時停止")
        program.find(preview, "push button", "再生")
        program.press(preview, "最初から")
        wait_for("LED1 back at the start", lambda: led1.description ==
                 "ステップ 1、モード 1、時間 17、明るさ 0%")
        program.press(preview, "次のステップ")
        wait_for("LED1 at step 2", lambda: led1.description ==
                 "ステップ 2、モード 3、時間 17、明るさ 100%")
        expect_equal(samples[1].description, "ステップ 2、モード 0、時間 1、明るさ 0%", "LED2")

        # Edits by real keys show at once. The read left the grid at its last row: scroll up
        # with the scroll bar's arrow, then type into step 2 of LED1.
        table = program.find(main, "table")
        x, y, w, h = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for _ in range(70):
            pyatspi.Registry.generateMouseEvent(x + w - 6, y + 6, "b1c")
        cell = table.queryTable().getAccessibleAt
        wait_for("step 1 in sight", lambda: cell(0, 0).getState().contains(
            pyatspi.STATE_SHOWING) and cell(0, 0).queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS)[1] > y)
        program.click(cell(1, 0))
        program.type_keys("2")
        wait_for("LED1 playing mode 2", lambda: led1.description ==
                 "ステップ 2、モード 2、時間 17、明るさ 100%")
        program.click(cell(1, 1))
        program.type_keys("25")
        wait_for("LED1 playing time 25", lambda: led1.description ==
                 "ステップ 2、モード 2、時間 25、明るさ 100%")
        # Still being typed: "259" plays as the 31 it becomes once the cell is left, and stays
        # "259" in the grid.
        program.type_keys("9")
        wait_for("LED1 playing time 31", lambda: led1.description ==
                 "ステップ 2、モード 2、時間 31、明るさ 100%")
        expect_equal(text_of(cell(1, 1)), "259", "the cell being typed")

        # A new pattern plays from its start, paused or not: a read, an example, a cleared
        # buffer each put every LED back at step 1.
        def all_at_step(n):
            return all(sample.description.startswith("ステップ %d、" % n) for sample in samples)

        program.press(preview, "次のステップ")
        wait_for("the LEDs at step 3", lambda: all_at_step(3))
        # The edits above are unsaved: the read asks first, and 保存しない reads over them.
        program.press(main, "読出し")
        program.answer("ﾃﾞｰﾀ未保存", "保存しない(N)")
        program.answer("ｲﾝﾌｫﾒｰｼｮﾝ")
        program.wait_status(main, "メッセージ", "読出し完了")
        wait_for("the read playing from step 1", lambda: all_at_step(1))
        program.press(preview, "次のステップ")
        wait_for("the LEDs at step 2", lambda: all_at_step(2))
        program.menu(main, "ファイル(F)", "サンプルを開く(E)", "呼吸")
        wait_for("the example playing from step 1", lambda: all_at_step(1))
        program.press(preview, "次のステップ")
        wait_for("the LEDs at step 2 again", lambda: all_at_step(2))
        program.menu(main, "ツール(T)", "バッファクリア(C)")
        wait_for("the cleared pattern playing from step 1", lambda: all_at_step(1))

        # Asked for again from the View menu, the open preview comes back: still one window.
        program.menu(main, "表示(V)", "プレビュー(P)")
        expect_equal([w.name for w in program.windows()].count("パターン プレビュー"), 1,
                     "preview windows")
    finally:
        if program:
            program.kill()
        kit.stop()


run(following_the_pattern_step_by_step)
