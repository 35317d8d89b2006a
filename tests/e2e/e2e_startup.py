"""Start-up and ending, with the real executable."""
import os

from drive import CAPTION, PORT_DIALOG, Program, check, expect_equal, run, text_of, wait_for


def comes_up_with_its_caption_and_status():
    program = Program()
    try:
        main = program.main_window()
        program.wait_status(main, "メッセージ", "バッファーをクリアしました。")
        # Start-up ends with the port dialog; every port option names itself.
        dialog = program.window(PORT_DIALOG)
        for port in ("COM1", "COM2", "COM3", "COM4"):
            program.find(dialog, "radio button", port)
        program.close_with(dialog, "CANCEL", "port dialog")
        expect_equal(program.status_panel(main, "ファイル"), "", "file panel")
        # Every main-window control a screen reader lands on has a name.
        for role_name in ("push button", "combo box", "text"):
            for node in program.find_all(main, role_name):
                check(node.name, "unnamed %s" % role_name)
        program.menu(main, "ファイル(F)", "終了(X)")
        expect_equal(program.wait_exit(), 0, "exit status")
    finally:
        program.kill()


def second_start_ends_at_once():
    first = Program()
    try:
        first.window(CAPTION)
        first.window(PORT_DIALOG)
        import subprocess
        second = subprocess.run([os.environ["MIRELO"]], timeout=30)
        expect_equal(second.returncode, 0, "second instance's exit status")
        check(first.process.poll() is None, "the first instance ended")
    finally:
        first.kill()


def help_menu_windows():
    program = Program()
    try:
        main = program.main_window()
        program.leave_port_dialog()

        # The help file beside the executable opens at its contents.
        program.menu(main, "ヘルプ(H)", "ヘルプ(H)")
        viewer = program.window("Mirelo ヘルプ")
        wait_for("the help contents", lambda: any(
            "Mirelo" in text_of(n) and len(text_of(n)) > 200 for n in program.find_all(viewer, "label")))
        program.press(viewer, "閉じる")

        # The About box: "Version" at its first showing (filled at start-up), then the prefix
        # of its own load step.
        for prefix in ("Version ", "ﾊﾞｰｼﾞｮﾝ "):
            program.menu(main, "ヘルプ(H)", "バージョン情報(A)")
            about = program.window("Mireloのﾊﾞｰｼﾞｮﾝ情報")
            program.find(about, "label", prefix + "1.1.1")
            program.close_with(about, "OK", "About box")

        program.menu(main, "ヘルプ(H)", "LEDモードについて")
        program.close_with(program.window("LED点滅モードについて"), "終了", "mode window")
    finally:
        program.kill()


run(comes_up_with_its_caption_and_status, second_start_ends_at_once, help_menu_windows)
