"""The real program in English, in Japanese and in the C locale, as a screen reader meets it:
the main window, a message box, the port dialog; and the language setting over the locale."""
import os

from drive import PORT_DIALOG, Program, children, expect_equal, name, run, wait_for

JAPANESE = {
    "open": "開く", "read": "読出し", "file": "ファイル(F)", "exit": "終了(X)",
    "view": "表示(V)", "language": "言語(L)", "cleared": "メッセージ：バッファーをクリアしました。",
    "information": "ｲﾝﾌｫﾒｰｼｮﾝ", "no port": "通信ポートを設定して下さい。",
    "port group": "通信ポート", "cancel": "CANCEL",
    "help": "ヘルプ(H)", "help window": "Mirelo ヘルプ", "close": "閉じる",
}
ENGLISH = {
    "open": "Open", "read": "Read", "file": "File", "exit": "Exit",
    "view": "View", "language": "Language", "cleared": "Message: Buffer cleared.",
    "information": "Information", "no port": "Please choose the communication port.",
    "port group": "Port", "cancel": "Cancel",
    "help": "Help", "help window": "Mirelo Help", "close": "Close",
}


def environment(settings_language=None, **locale):
    """The test's environment with only the given locale variables, and the settings file
    holding the language choice when one is given."""
    env = os.environ.copy()
    for variable in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"):
        env.pop(variable, None)
    env.update(locale)
    settings = settings_file()
    os.makedirs(os.path.dirname(settings), exist_ok=True)
    with open(settings, "w") as f:
        if settings_language:
            f.write("[Settings]\nLANGUAGE=%s\n" % settings_language)
    return env


def status_panels(program, main):
    bar = program.find(main, "status bar")
    return [name(label) for label in children(bar)]


def settings_file():
    return os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirelo", "Mirelo.conf")


def speaks(env, words, choose, said, stored):
    """Runs the program in `env`, checks that it speaks `words`, then chooses the language item
    `choose` in the View menu, which says `said` (nothing when None) and leaves LANGUAGE=`stored`
    in the settings (no LANGUAGE at all when None)."""
    program = Program(env=env)
    try:
        main = program.main_window()
        # The port dialog of start-up keeps its title; its options and buttons speak.
        dialog = program.window(PORT_DIALOG)
        program.find(dialog, "panel", words["port group"])
        program.close_with(dialog, words["cancel"], "port dialog")
        wait_for("the message panel to read %r" % words["cleared"],
                 lambda: words["cleared"] in status_panels(program, main))
        program.find(main, "push button", words["open"])
        # Read without a port: a message box, then the port dialog again.
        program.press(main, words["read"])
        expect_equal(program.answer(words["information"]), words["no port"], "the box's text")
        program.leave_port_dialog(words["cancel"])
        # The help in the same language.
        program.menu(main, words["help"], words["help"])
        program.close_with(program.window(words["help window"]), words["close"], "help window")
        program.menu(main, words["view"], words["language"], choose)
        if said:
            expect_equal(program.answer(words["information"]), said, "what the choice says")
        program.menu(main, words["file"], words["exit"])
        expect_equal(program.wait_exit(), 0, "exit status")
        with open(settings_file()) as f:
            lines = [line.strip() for line in f if line.startswith("LANGUAGE=")]
        expect_equal(lines, ["LANGUAGE=" + stored] if stored else [], "the language setting")
    finally:
        program.kill()


TO_ENGLISH = "次に Mirelo を起動したときから、表示がEnglishに変わります。"
TO_JAPANESE = "Mirelo will be in 日本語 from the next start."


def an_english_locale_gives_english():
    speaks(environment(LANG="en_US.UTF-8"), ENGLISH, "日本語", TO_JAPANESE, "ja")


def english_first_in_language_gives_english():
    speaks(environment(LANG="de_DE.UTF-8", LANGUAGE="en_GB:de"), ENGLISH, "English", None, "en")


def a_japanese_locale_gives_japanese():
    speaks(environment(LANG="ja_JP.UTF-8"), JAPANESE, "English", TO_ENGLISH, "en")


def the_c_locale_gives_japanese():
    speaks(environment(LANG="C"), JAPANESE, "システムに合わせる", None, None)


def the_setting_overrides_an_english_locale():
    speaks(environment("ja", LANG="en_US.UTF-8"), JAPANESE, "システムに合わせる", TO_ENGLISH, None)


def the_setting_overrides_the_c_locale():
    speaks(environment("en", LC_ALL="C"), ENGLISH, "Same as the System", TO_JAPANESE, None)


run(an_english_locale_gives_english, english_first_in_language_gives_english,
    a_japanese_locale_gives_japanese, the_c_locale_gives_japanese,
    the_setting_overrides_an_english_locale, the_setting_overrides_the_c_locale)
