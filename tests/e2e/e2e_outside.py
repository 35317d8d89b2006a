"""Nothing lost, files from anywhere, with the real executable: a file named on the command line,
a second start handing its file to the running program, the close question with unsaved work, a
killed program's work coming back at the next start, the recent files, and files dragged from
another program with the real mouse."""
import os
import select
import signal
import subprocess

import pyatspi

from drive import PORT_DIALOG, Program, check, expect_equal, run, wait_for, text_of
from eep import eep_from_table

WORK = os.environ.get("E2E_WORK", "")
DRAG_TOOL = os.environ.get("DRAG_TOOL", "")
RECOVERY = os.path.join(WORK, "data", "Mirelo", "Mirelo", "recovery.txt")


def pattern(seed):
    """Every byte a mode 0 to 7 and a time 1 to 31, different for every seed."""
    return bytes(((i + seed) % 8) * 32 + 32 - (1 + (i * 7 + seed) % 31) for i in range(256))


def pattern_file(name, seed):
    path = os.path.join(WORK, name)
    with open(path, "wb") as f:
        f.write(eep_from_table(pattern(seed)))
    return path


def step_one_led_one(seed):
    """The mode and time step 1 of LED1 shows for pattern(seed)."""
    b = pattern(seed)[0]
    return [str(b >> 5), str(32 - (b & 0x1F))]


def start(args=None):
    program = Program(args=args)
    main = program.main_window()
    return program, main


def type_mode(program, main, row, col, mode):
    """A real click on the cell and a real key, waited for in the grid; the grid's cells."""
    cell = program.grid_cells(main)
    program.click(cell(row, col))
    program.type_keys(mode)
    wait_for("the typed mode", lambda: text_of(cell(row, col)) == mode)
    return cell


def shows_pattern(program, main, seed, what):
    """Waits for step 1 of LED1 in the grid to show pattern(seed)."""
    cell = program.grid_cells(main)
    wait_for(what + " in the grid",
             lambda: [text_of(cell(0, 0)), text_of(cell(0, 1))] == step_one_led_one(seed))


def leaving_no_recovery_file(case):
    """The cases share one data folder: a case that fails with unsaved work leaves its recovery
    file behind, and every later start would open with the recovery question over the window."""
    def run_case():
        try:
            case()
        finally:
            if os.path.exists(RECOVERY):
                os.remove(RECOVERY)
    run_case.__name__ = case.__name__
    return run_case


def a_file_on_the_command_line_opens_after_start_up():
    path = pattern_file("command line.eep", 1)
    program, main = start([path])
    try:
        # Nothing before the port dialog has closed.
        program.window(PORT_DIALOG)
        expect_equal(program.status_panel(main, "ファイル"), "", "the file panel under the dialog")
        program.leave_port_dialog()
        program.wait_status(main, "ファイル", path)
        shows_pattern(program, main, 1, "the file")
        # As it was opened: nothing unsaved, so the close ends at once.
        program.menu(main, "ファイル(F)", "終了(X)")
        expect_equal(program.wait_exit(), 0, "exit status")
    finally:
        program.kill()


def a_second_start_hands_its_file_over():
    first, main = start()
    try:
        first.window(PORT_DIALOG)
        # Handed over while the port dialog is up: taken once it has closed. A relative name is
        # the second start's own folder's.
        pattern_file("second.eep", 2)
        second = subprocess.run([os.environ["MIRELO"], "second.eep"], cwd=WORK, timeout=30)
        expect_equal(second.returncode, 0, "the second start's exit status")
        expect_equal(first.status_panel(main, "ファイル"), "", "the file panel under the dialog")
        first.leave_port_dialog()
        first.wait_status(main, "ファイル", os.path.join(WORK, "second.eep"))

        # And while the program is free, at once; one without a file only brings it forward.
        third_file = pattern_file("third.eep", 3)
        expect_equal(subprocess.run([os.environ["MIRELO"], third_file], timeout=30).returncode, 0,
                     "the third start's exit status")
        first.wait_status(main, "ファイル", third_file)
        shows_pattern(first, main, 3, "the third file")
        expect_equal(subprocess.run([os.environ["MIRELO"]], timeout=30).returncode, 0,
                     "a start without a file")
        check(first.process.poll() is None, "the first instance ended")
        expect_equal(first.status_panel(main, "ファイル"), third_file, "the file panel")
    finally:
        first.kill()


def the_close_asks_only_while_work_is_unsaved():
    program, main = start()
    try:
        program.leave_port_dialog()
        cell = type_mode(program, main, 4, 0, "3")
        program.menu(main, "ファイル(F)", "終了(X)")
        expect_equal(program.answer("ﾃﾞｰﾀ未保存", "キャンセル"),
                     "パターンの変更が、ファイルにもマイコンにも保存されていません。\n"
                     "保存してから終了しますか？", "the question")
        check(program.process.poll() is None, "the program ended after キャンセル")

        # Undone back to the saved pattern: the close ends at once.
        program.click_into(main, cell(10, 2))
        program.chord(["Control_L"], "z")
        wait_for("the undone mode", lambda: text_of(cell(4, 0)) == "0")
        program.menu(main, "ファイル(F)", "終了(X)")
        expect_equal(program.wait_exit(), 0, "exit status")
        check(not os.path.exists(RECOVERY), "a clean exit left the recovery file")
    finally:
        program.kill()


def a_killed_programs_work_comes_back():
    program, main = start()
    try:
        program.leave_port_dialog()
        type_mode(program, main, 6, 2, "5")
        # About a second later the recovery file holds it; then the program is killed.
        wait_for("the recovery file", lambda: os.path.exists(RECOVERY))
        program.process.send_signal(signal.SIGKILL)
        program.process.wait()
    finally:
        program.kill()

    program, main = start()
    try:
        program.leave_port_dialog()
        expect_equal(program.answer("ﾃﾞｰﾀ復元", "復元(R)"),
                     "前回終了時に保存されていなかったパターンがあります。\n復元しますか？",
                     "the recovery question")
        cell = program.grid_cells(main)
        wait_for("the restored mode", lambda: text_of(cell(6, 2)) == "5")
        program.wait_status(main, "メッセージ", "前回のパターンを復元しました。")
        # Restored, not saved: the close asks, and "保存しない" ends and removes the file.
        program.menu(main, "ファイル(F)", "終了(X)")
        box, _ = program.message_box("ﾃﾞｰﾀ未保存")
        program.press(box, "保存しない(N)")
        expect_equal(program.wait_exit(), 0, "exit status")
        check(not os.path.exists(RECOVERY), "the recovery file stayed after 保存しない")
    finally:
        program.kill()


def the_recent_files_reopen_a_file():
    first = pattern_file("recent one.eep", 4)
    second = pattern_file("recent two.eep", 5)
    program, main = start([first])
    try:
        program.leave_port_dialog()
        program.wait_status(main, "ファイル", first)
        subprocess.run([os.environ["MIRELO"], second], timeout=30, check=True)
        program.wait_status(main, "ファイル", second)
        # Newest first: the first file is second in the list now.
        program.menu(main, "ファイル(F)", "最近使ったファイル(R)", "2 recent one.eep")
        program.wait_status(main, "ファイル", first)
        shows_pattern(program, main, 4, "the first file")
        program.menu(main, "ファイル(F)", "終了(X)")
        expect_equal(program.wait_exit(), 0, "exit status")
    finally:
        program.kill()


def read_line(stream, what):
    """The next line another program prints, waited for as an event."""
    ready, _, _ = select.select([stream], [], [], 30)
    check(ready, "timed out waiting for " + what)
    return stream.readline().strip()


def drop_onto(program, target, path):
    """Drags the file from another program onto the middle of `target` with the real mouse
    (through the X server), and drops it once the window says it takes it; the drop's action as
    the dragging program saw it, and the window's word that it handled the drop ("finished
    accepted" or "finished refused"), or "no finish" when the drop never reached it."""
    tool = subprocess.Popen([DRAG_TOOL, path], stdout=subprocess.PIPE, text=True)
    try:
        expect_equal(read_line(tool.stdout, "the drag tool"), "ready", "the drag tool")
        source = wait_for("the drag tool's window", lambda: next(
            (w for w in pyatspi.Registry.getDesktop(0) if w and w.name == "dragtool"
             and w.childCount), None), timeout=30)
        x, y, w, h = source.getChildAtIndex(0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        tx, ty, tw, th = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        mouse = pyatspi.Registry.generateMouseEvent
        mouse(x + w // 2, y + h // 2, "abs")
        mouse(x + w // 2, y + h // 2, "b1p")
        expect_equal(read_line(tool.stdout, "the drag to begin"), "dragging", "the drag tool")
        # Across the screen in steps, as a hand moves it, to the target's middle.
        for k in range(1, 11):
            mouse(x + w // 2 + (tx + tw // 2 - x - w // 2) * k // 10,
                  y + h // 2 + (ty + th // 2 - y - h // 2) * k // 10, "abs")
        # As a hand does, the drag stays in motion over the target until the window says it
        # takes it: on a loaded machine its first look at the drag's data may come back empty.
        for k in range(60):
            ready, _, _ = select.select([tool.stdout], [], [], 0.5)
            if ready:
                break
            mouse(tx + tw // 2 + k % 2, ty + th // 2, "abs")
        expect_equal(read_line(tool.stdout, "the window to take the drag"), "taken",
                     "the drag over the window")
        mouse(tx + tw // 2, ty + th // 2, "b1r")
        action = read_line(tool.stdout, "the drop's end")
        if action == "ignore":
            return action, ""
        return action, read_line(tool.stdout, "the window's word on the drop")
    finally:
        tool.kill()
        tool.wait()


def a_dropped_file_opens_as_open_would():
    # Drags the window refuses (several files, no local file, during an exchange) are held in
    # test_outsiderequests; here the real drop through the X server.
    if not DRAG_TOOL:
        print("note: no drag tool; the drop is not tried")
        return
    path = pattern_file("dropped.eep", 6)
    program, main = start()
    try:
        program.leave_port_dialog()
        table = program.find(main, "table")
        for attempt in (1, 2):
            action, finish = drop_onto(program, table, path)
            expect_equal(action, "copy", "the drop")
            # The dragging program counts a drop as done once it has sent it; on a loaded
            # machine the X server's drop message has been seen never to reach the window. The
            # window answers every drop that reaches it, once its handling of the drop is over:
            # only a drop that got no answer at all is tried once more, and every drop the
            # window answered must have opened the file.
            if finish == "no finish" and attempt == 1:
                print("note: the drop did not reach the window; dragging once more")
                continue
            expect_equal(finish, "finished accepted", "the window's answer to the drop")
            program.wait_status(main, "ファイル", path)
            break
        shows_pattern(program, main, 6, "the dropped file")
        program.menu(main, "ファイル(F)", "終了(X)")
        expect_equal(program.wait_exit(), 0, "exit status")
    finally:
        program.kill()


if __name__ == "__main__":
    run(*map(leaving_no_recovery_file,
             (a_file_on_the_command_line_opens_after_start_up,
              a_second_start_hands_its_file_over,
              the_close_asks_only_while_work_is_unsaved,
              a_killed_programs_work_comes_back,
              the_recent_files_reopen_a_file,
              a_dropped_file_opens_as_open_would)))
