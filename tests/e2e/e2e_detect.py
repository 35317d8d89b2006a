"""The port dialog's 検出 with the real executable, by real mouse clicks: the virtual kit found
on whichever COM number stands for it, and a kit on a device no COM number stands for given one
and used. The search sees the test's own devices only (MIRELO_PROBE_DEVICES)."""
import configparser
import os

import pyatspi

from drive import INFO, PORT_DIALOG, Program, check, expect_equal, run, text_of, wait_for
from kit import VirtualKit

WORK = os.environ.get("E2E_WORK", "")


def environment(com=None, probe_devices=""):
    """COM1 to COM4 behind devices that are not there, but for the ones given."""
    env = os.environ.copy()
    for n in range(1, 5):
        env["MIRELO_COM%d" % n] = os.path.join(WORK, "no-such-tty%d" % n)
    env.update(com or {})
    env["MIRELO_PROBE_DEVICES"] = probe_devices
    return env


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def label_reading(program, dialog, text):
    return wait_for(
        "the info label to read %r" % text,
        lambda: next((n for n in program.find_all(dialog, "label") if text_of(n) == text), None))


def detect(program, dialog):
    program.click(program.find(dialog, "push button", "検出(D)"))


def finds_the_kit_on_its_com_number():
    kit = VirtualKit()
    program = None
    try:
        program = Program(env=environment({"MIRELO_COM3": kit.link}))
        main = program.main_window()
        dialog = program.window(PORT_DIALOG)
        check(checked(program.find(dialog, "radio button", "COM1")), "COM1 is not selected")
        detect(program, dialog)
        label_reading(program, dialog, "COM3 にキットが見つかりました（KITSIM V1.00）")
        check(checked(program.find(dialog, "radio button", "COM3")), "COM3 is not selected")
        program.close_with(dialog, "OK", "port dialog", click=True)
        program.wait_status(main, "メッセージ", "ﾌｧｰﾑｳｴｱ:KITSIM V1.00")
    finally:
        if program:
            program.kill()
        kit.stop()


def a_kit_without_a_number_is_given_one_and_remembered():
    kit = VirtualKit(b"\x3f" * 256)
    program = None
    try:
        program = Program(env=environment(probe_devices=kit.link))
        main = program.main_window()
        dialog = program.window(PORT_DIALOG)
        detect(program, dialog)
        label_reading(program, dialog,
                      "キットが見つかりました: %s（COM番号に割り当てられていません）" % kit.link)
        program.click(program.find(dialog, "radio button", "COM2"))
        program.click(program.find(dialog, "check box", "記憶する"))
        program.click(program.find(dialog, "push button", "COM2 に割り当てる"))
        wait_for("the assignment to be told", lambda: any(
            text_of(n).startswith("COM2 に %s を割り当てました。" % kit.link)
            for n in program.find_all(dialog, "label")))
        program.close_with(dialog, "OK", "port dialog", click=True)
        program.wait_status(main, "メッセージ", "ﾌｧｰﾑｳｴｱ:KITSIM V1.00")

        # The kit works on its new number.
        program.click(program.find(main, "push button", "読出し"))
        expect_equal(program.answer(INFO), "データの読出が完了しました。", "read message")

        settings = configparser.ConfigParser()
        settings.optionxform = str
        settings.read(os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirelo", "Mirelo.conf"))
        expect_equal(settings.get("Ports", "COM2", fallback=None), kit.link, "remembered device")
    finally:
        if program:
            program.kill()
        kit.stop()


run(finds_the_kit_on_its_com_number, a_kit_without_a_number_is_given_one_and_remembered)
