"""The preview's timeline in the real program, by real keys and mouse through the X server, and
read as a screen reader reads it: its description follows every key, click and edit; +, a mode
digit, a drag of a block's edge, undo, Enter to the grid, and the saved picture."""
import os
import re

import pyatspi

from drive import check, expect_equal, run, wait_for, text_of
from kit import VirtualKit, start_on_com1

DESCRIPTION = re.compile(r"^LED(\d)、ステップ (\d+)、モード (\d)、時間 (\d+)、([\d.]+) 秒$")
KEYSYMS = {"Home": 0xFF50, "End": 0xFF57, "Left": 0xFF51, "Right": 0xFF53, "Up": 0xFF52,
           "Down": 0xFF54, "Return": 0xFF0D, "plus": 0xFFAB, "minus": 0xFFAD}


def pattern():
    """LED1 1 s steps rising, LED2 2 s steps rising and falling, LED3 on, LED4 off."""
    out = bytearray()
    for step in range(64):
        for mode, time_ in ((1, 17), (4, 17), (3, 17), (0, 1)):
            out.append((mode << 5) | ((32 - time_) & 0x1F))
    return bytes(out)


def keys(*names):
    for key in names:
        pyatspi.Registry.generateKeyboardEvent(KEYSYMS.get(key) or ord(key), None,
                                               pyatspi.KEY_SYM)


def described(timeline, expected, what):
    wait_for("%s: %r" % (what, expected), lambda: timeline.description == expected)


def the_timeline_by_keys_and_mouse():
    kit = VirtualKit(pattern())
    program = None
    try:
        program, main = start_on_com1(kit)
        program.read_kit(main)
        cell = program.grid_cells(main)

        program.menu(main, "表示(V)", "プレビュー(P)")
        preview = program.window("パターン プレビュー")
        timeline = program.find(preview, None, "タイムライン")
        described(timeline, "LED1、ステップ 1、モード 1、時間 17、1 秒", "at first")
        for button in ("全体表示", "画像として保存(S)..."):
            program.find(preview, "push button", button)

        # A click takes the focus and selects the block under it.
        program.click(timeline)
        wait_for("a block of the middle lanes selected", lambda: DESCRIPTION.match(
            timeline.description) and DESCRIPTION.match(timeline.description).group(1) in "23")
        wait_for("the timeline focused",
                 lambda: timeline.getState().contains(pyatspi.STATE_FOCUSED))

        # The walk.
        keys("Up", "Up", "Up", "Home")
        described(timeline, "LED1、ステップ 1、モード 1、時間 17、1 秒", "Home on LED1")
        keys("Right")
        described(timeline, "LED1、ステップ 2、モード 1、時間 17、1 秒", "Right")
        keys("Down")
        described(timeline, "LED2、ステップ 1、モード 4、時間 17、2 秒", "Down, the same moment")
        keys("Up", "End")
        described(timeline, "LED1、ステップ 64、モード 1、時間 17、1 秒", "End")
        keys("Home", "Right")

        # +, a mode digit, and each undone with Ctrl+Z from the preview.
        keys("plus")
        described(timeline, "LED1、ステップ 2、モード 1、時間 18、1.07 秒", "+")
        expect_equal(text_of(cell(1, 1)), "18", "LED1's time of step 2 after +")
        keys("3")
        described(timeline, "LED1、ステップ 2、モード 3、時間 18、1.07 秒", "3")
        expect_equal(text_of(cell(1, 0)), "3", "LED1's mode of step 2 after 3")
        program.chord(["Control_L"], "z")
        described(timeline, "LED1、ステップ 2、モード 1、時間 18、1.07 秒", "undo of 3")
        program.chord(["Control_L"], "z")
        described(timeline, "LED1、ステップ 2、モード 1、時間 17、1 秒", "undo of +")
        expect_equal(text_of(cell(1, 1)), "17", "LED1's time of step 2 after both undone")
        keys("minus")
        described(timeline, "LED1、ステップ 2、モード 1、時間 16、0.94 秒", "-")
        program.chord(["Control_L"], "z")
        described(timeline, "LED1、ステップ 2、モード 1、時間 17、1 秒", "undo of -")
        program.chord(["Control_L"], "y")
        described(timeline, "LED1、ステップ 2、モード 1、時間 16、0.94 秒", "redo of -")
        program.chord(["Control_L"], "z")
        described(timeline, "LED1、ステップ 2、モード 1、時間 17、1 秒", "undo again")

        # Zoomed in with Ctrl and the wheel, the edge of step 1 is found by clicking along LED1's
        # lane: where a click stops selecting step 1.
        x, y, w, h = timeline.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        program.wheel(timeline, 8, ["Control_L"], w // 4)
        keys("Home")  # back to the axis' start, the zoom kept
        described(timeline, "LED1、ステップ 1、モード 1、時間 17、1 秒", "Home, zoomed in")

        # LED1's lane: the first of the four between the axis and the scroll bar.
        bar_y = program.find(timeline, "scroll bar").queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS)[1]
        lanes_top = y + 25
        lane_y = lanes_top + (bar_y - 6 - lanes_top) // 8

        def selected_step_at(px):
            """The step of LED1 a real click at px selects. LED2 is selected first (Down keeps
            the moment, so nothing scrolls), so that the click is known to have arrived."""
            keys("Down")
            wait_for("LED2 selected", lambda: timeline.description.startswith("LED2、"))
            pyatspi.Registry.generateMouseEvent(px, lane_y, "b1c")
            wait_for("LED1 selected by the click",
                     lambda: timeline.description.startswith("LED1、"))
            return int(DESCRIPTION.match(timeline.description).group(2))

        # Step 1 begins after the lane names, some 55 pixels in, and is some 30 pixels wide.
        low, high = x + 64, x + w // 2
        check(selected_step_at(low) == 1, "step 1 at the start")
        check(selected_step_at(high) > 1, "a later step halfway along")
        while high - low > 1:
            middle = (low + high) // 2
            if selected_step_at(middle) == 1:
                low = middle
            else:
                high = middle
        # `high` is the first pixel a click no longer takes for step 1: the edge is a few pixels
        # before it, within reach of the drag.
        grip = high - 3
        pyatspi.Registry.generateMouseEvent(grip, lane_y, "b1p")
        for step in range(1, 9):
            pyatspi.Registry.generateMouseEvent(grip + 5 * step, lane_y, "abs")
        pyatspi.Registry.generateMouseEvent(grip + 40, lane_y, "b1r")
        wait_for("step 1 lengthened by the drag", lambda: text_of(cell(0, 1)) not in ("17", ""))
        dragged = int(text_of(cell(0, 1)))
        check(17 < dragged <= 31, "dragged to time %d" % dragged)
        match = DESCRIPTION.match(timeline.description)
        check(match and match.group(2) == "1" and int(match.group(4)) == dragged,
              "description after the drag: %r" % timeline.description)
        program.chord(["Control_L"], "z")
        wait_for("the drag undone", lambda: text_of(cell(0, 1)) == "17")
        # A drag that ends where it began changes nothing.
        pyatspi.Registry.generateMouseEvent(grip, lane_y, "b1p")
        pyatspi.Registry.generateMouseEvent(grip + 30, lane_y, "abs")
        pyatspi.Registry.generateMouseEvent(grip, lane_y, "abs")
        pyatspi.Registry.generateMouseEvent(grip, lane_y, "b1r")
        program.press(preview, "全体表示")

        # Enter: to the grid, LED3's mode cell of step 5, where the grid's keys take over.
        program.click(timeline)
        keys("Up", "Up", "Up", "Down", "Down", "Home", "Right", "Right", "Right", "Right")
        wait_for("LED3 step 5", lambda: timeline.description.startswith("LED3、ステップ 5、"))
        keys("Return")
        wait_for("the main window active", lambda: main.getState().contains(pyatspi.STATE_ACTIVE))
        keys("2")
        wait_for("LED3's mode of step 5 typed in the grid", lambda: text_of(cell(4, 4)) == "2")
        described(timeline, "LED3、ステップ 5、モード 2、時間 17、1 秒", "the grid's edit")

        # The picture, saved by its name.
        program.menu(main, "表示(V)", "プレビュー(P)")
        files_before = program.status_panel(main, "ファイル")
        program.press(preview, "画像として保存(S)...")
        saver = program.window("画像として保存")
        path = os.path.join(os.environ["E2E_WORK"], "lesson.png")
        program.set_text(program.find(saver, "text", "ファイル名(N):"), path)
        program.press(saver, "保存(S)")
        wait_for("the picture saved", lambda: os.path.exists(path) and os.path.getsize(path) > 0)
        with open(path, "rb") as f:
            expect_equal(f.read(8), b"\x89PNG\r\n\x1a\n", "the saved picture's signature")
        # Said as a picture; the pattern's file panel left as it was.
        program.wait_status(main, "メッセージ", "画像を保存しました：" + path)
        expect_equal(program.status_panel(main, "ファイル"), files_before, "the file panel")
    finally:
        if program:
            program.kill()
        kit.stop()


run(the_timeline_by_keys_and_mouse)
