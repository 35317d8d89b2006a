/*
 * Checks that the program's texts follow the language of the run, and that the View menu stores
 * the choice for the next start. Windows are built while a translator is installed and then
 * searched widget by widget: once under the English translation for Japanese that is left, once
 * under a translator that marks each text it is asked for, to find texts that never went through
 * it. Other tests compare single messages, Qt's own buttons, the start-up language and the help
 * file's name. A translator has to be in place before the window or text is made, so the data
 * tables hold functions that make them, not finished objects.
 */
#include "editorcommands.h"
#include "filemessages.h"
#include "infocommands.h"
#include "languagecommands.h"
#include "mainwindow.h"
#include "program.h"
#include "translations.h"
#include "busygate.h"
#include "devicemessages.h"
#include "language.h"
#include "versioninfo.h"
#include "kitprotocol.h"
#include "portdialog.h"
#include "serialline.h"
#include "generatordialog.h"
#include "gridmodel.h"
#include "gridtablemodel.h"
#include "previewwindow.h"
#include "timelegend.h"
#include "eepcodec.h"
#include "fileaccess.h"
#include "aboutbox.h"
#include "aboutlabels.h"
#include "helpviewer.h"
#include "modewindow.h"
#include "modalwatcher.h"
#include "kitbatchtexts.h"
#include "kitbatchwindow.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAbstractButton>
#include <QUndoStack>
#include <QMenuBar>
#include <QHash>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <memory>

using mirelo::test::parts;
using mirelo::test::portParts;
using namespace mirelo;

// Lets these types be columns of the test data and be fetched with QFETCH. The two function types
// are the ones named WindowMaker and TextMaker further down.
Q_DECLARE_METATYPE(mirelo::Language)
Q_DECLARE_METATYPE(mirelo::LanguageChoice)
Q_DECLARE_METATYPE(std::function<QWidget*()>)
Q_DECLARE_METATYPE(std::function<QString()>)

namespace {

const QString japaneseQt = QStringLiteral("qtbase_ja");

// Looks for the catalogue file itself in Qt's translations folder, since Qt's translations can be
// packaged apart from its libraries.
bool qtHasJapanese()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') +
                         japaneseQt + QStringLiteral(".qm"));
}

// Kana, kanji, full-width forms and half-width katakana: Japanese in a text.
bool isJapanese(const QString& text)
{
    // The ranges run from CJK punctuation through hiragana and katakana, then the kanji, then the
    // full-width and half-width forms. One such character anywhere is enough. The expression is
    // static because it is used for every text of every window and need be compiled only once.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return japanese.match(text).hasMatch();
}

// What stays the same in every language: the caption, and each language's own name in the
// View menu.
bool alwaysTheSame(const QString& text)
{
    // The [*] is Qt's placeholder for the mark of unsaved changes, and windowTitle() returns it as
    // it was set. The comparison is exact, so this line has to follow the version number.
    return text == QStringLiteral("MIRELO (ゆらき) Version 1.1.1[*]") ||
           text == QStringLiteral("日本語");
}

// Every text of a window that a user sees or a screen reader speaks that is `wrong`, by where
// it is.
QStringList textsWhere(QWidget* window, const std::function<bool(const QString&)>& wrong)
{
    // Collects every finding and does not stop at the first, so that one run of a test lists all
    // the texts to be put right.
    QStringList left;
    const auto look = [&left, &wrong](const QObject* where, const char* what, const QString& text) {
        if (wrong(text)) {
            // All four values go into one arg() call, which fills the places in a single pass. A
            // percent sign with a digit inside a window's text is then not taken for another
            // place.
            left << QStringLiteral("%1 %2 (%3): %4")
                        .arg(where->objectName(), QString::fromLatin1(what),
                             QString::fromLatin1(where->metaObject()->className()), text);
        }
    };
    // Actions are not widgets, so the search for child widgets does not find them; they are
    // reached through the widgets that carry them.
    const auto lookAtAction = [&look](const QAction* a) {
        look(a, "text", a->text());
        look(a, "toolTip", a->toolTip());
        look(a, "statusTip", a->statusTip());
    };
    // findChildren() returns only what is below the window, so the window itself is added for its
    // title and its own texts.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w->isWindow() && w != window) {
            continue; // another window, looked at on its own
        }
        look(w, "windowTitle", w->isWindow() ? w->windowTitle() : QString());
        look(w, "accessibleName", w->accessibleName());
        look(w, "accessibleDescription", w->accessibleDescription());
        look(w, "toolTip", w->toolTip());
        look(w, "statusTip", w->statusTip());
        look(w, "whatsThis", w->whatsThis());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            look(w, "text", label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            look(w, "text", button->text());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            look(w, "title", box->title());
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            look(w, "placeholderText", line->placeholderText());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The entries are read from the box itself, so the list need not be open to be
            // checked.
            for (int i = 0; i < combo->count(); ++i) {
                look(w, "item", combo->itemText(i));
            }
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            look(w, "title", menu->title());
        } else if (auto* browser = qobject_cast<QTextBrowser*>(w)) {
            look(w, "text", browser->toPlainText());
        }
        // A view may have no model yet. It is tested apart from the chain above, which deals with
        // widgets that hold their own text.
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            // Tool tips and the texts for screen readers are separate roles of the model, so a
            // heading or cell can be translated on screen and still be wrong there. A role the
            // model does not answer gives an empty text, in which neither search finds anything.
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole),
                             int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole)}) {
                for (int c = 0; c < model->columnCount(); ++c) {
                    look(view, "column heading",
                         model->headerData(c, Qt::Horizontal, role).toString());
                }
                for (int r = 0; r < model->rowCount(); ++r) {
                    look(view, "row heading", model->headerData(r, Qt::Vertical, role).toString());
                    for (int c = 0; c < model->columnCount(); ++c) {
                        look(view, "cell", model->index(r, c).data(role).toString());
                    }
                }
            }
        }
        for (const QAction* a : w->actions()) {
            lookAtAction(a);
        }
    }
    return left;
}

// The search used under the English translation: any Japanese counts, apart from the texts that
// are the same in every language.
QStringList japaneseLeft(QWidget* window)
{
    return textsWhere(window,
                      [](const QString& text) { return isJapanese(text) && !alwaysTheSame(text); });
}

// Answers every lookup with its source text between marks: a text shown without them was
// never looked up, and no translation could reach it.
class MarkingTranslator : public QTranslator
{
public:
    // Shared with notLookedUp(), which recognises a text that was looked up by this mark.
    static inline const QString open = QStringLiteral("⟦");

    // A QTranslator with no catalogue loaded reports itself as empty. This one answers without a
    // file, so it has to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        // The source text stays readable between the marks, so a finding still shows what it is
        // about. Context, disambiguation and number are ignored: every lookup succeeds, whatever
        // class it is made under.
        return open + QString::fromUtf8(source) + QStringLiteral("⟧");
    }
};

// Names and the locale's own texts, which no translation is to change: the program's name and
// support address, the port dialog's title, English by its own name, the date.
bool neverTranslated(const QString& text)
{
    // Any text that can be read as a date in the system's short format passes, not only today's.
    return alwaysTheSame(text) || text == programVersionInfo().title || text == supportHomePage() ||
           text == QStringLiteral("COM Port Select") || text == QStringLiteral("English") ||
           QDate::fromString(text, QLocale::system().dateFormat(QLocale::ShortFormat)).isValid();
}

// A text of words, not only of numbers, that went past the translator.
bool notLookedUp(const QString& text)
{
    // Texts with neither Latin letters nor Japanese, such as "12", are left alone. The mark may
    // stand anywhere, because a shown text can be put together from a translated part and a name
    // or number; one marked part is enough to pass.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]"));
    return (word.match(text).hasMatch() || isJapanese(text)) &&
           !text.contains(MarkingTranslator::open) && !neverTranslated(text);
}

} // namespace

// The program's texts in the language of the run, Qt's own with them, and the View menu's
// choice of the language of the next start.
class TestEnglish : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row. A language stored by one
    // run would otherwise decide what the next one finds.
    void cleanup() { QSettings().clear(); }

    void everyTextOfAWindowIsEnglish_data();
    void everyTextOfAWindowIsEnglish();
    void everyTextOfAWindowIsLookedUp_data();
    void everyTextOfAWindowIsLookedUp();
    void englishAccessKeysStandInsideTheirWords_data();
    void englishAccessKeysStandInsideTheirWords();
    void thePortDialogAndItsFailureBoxAreEnglish();
    void theCoresMessagesAreEnglish_data();
    void theCoresMessagesAreEnglish();
    void theWindowSpeaksTheLanguageOfTheRun_data();
    void theWindowSpeaksTheLanguageOfTheRun();
    void qtsOwnButtonsSpeakTheSameLanguage_data();
    void qtsOwnButtonsSpeakTheSameLanguage();
    void choosingALanguageRemembersItAndSaysWhenItChanges_data();
    void choosingALanguageRemembersItAndSaysWhenItChanges();
    void theMenuShowsTheRememberedChoice();
    void theSettingOverridesTheLocaleAtStartUp();
    void theHelpFileIsTheLanguagesOwn_data();
    void theHelpFileIsTheLanguagesOwn();
};

using WindowMaker = std::function<QWidget*()>;

// The windows to search, each as a function that makes a new one. They cannot be made here: this
// runs before the test has installed its translator, and a window takes its texts while it is
// being built. Whoever calls the function owns the window.
void TestEnglish::everyTextOfAWindowIsEnglish_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("mode window") << WindowMaker([] { return new ModeWindow; });
    QTest::newRow("About box, as start-up fills it") << WindowMaker([] {
        auto* about = new AboutBox(programVersionInfo());
        fillAboutLabels(*about, programVersionInfo());
        return about;
    });
    QTest::newRow("About box, made later")
        << WindowMaker([] { return new AboutBox(programVersionInfo()); });
    QTest::newRow("pattern preview") << WindowMaker([] {
        // Static because the preview goes on using the cells, and they the grid, after this
        // function has returned.
        static GridModel grid;
        static GridTableModel cells(grid);
        return new PreviewWindow(cells);
    });
    QTest::newRow("pattern generator, every kind") << WindowMaker(
        [] { return new GeneratorDialog(PatternBytes{}, GeneratorTarget{}, GeneratorChoices{}); });
    // The same dialog starting from another state, so that texts depending on the choice of LEDs
    // are searched too.
    QTest::newRow("pattern generator, no LED chosen") << WindowMaker([] {
        GeneratorChoices choices;
        choices.leds = {false, false, false, false};
        return new GeneratorDialog(PatternBytes{}, GeneratorTarget{}, choices);
    });
    QTest::newRow("time legend") << WindowMaker([] { return new TimeLegend; });
    QTest::newRow("window that writes every kit") << WindowMaker([] {
        static GridModel grid;
        auto* window = new KitBatchWindow(nullptr, grid, nullptr, nullptr,
                                          [] { return QStringLiteral("class.eep"); });
        // Called before the search so that the window is looked at with a pattern taken, not only
        // in its first state.
        window->takePattern();
        return window;
    });
    // The path does not exist on purpose: what the viewer shows in place of the missing help has
    // to be translated as well.
    QTest::newRow("help window, its file missing") << WindowMaker([] {
        auto* help = new HelpViewer;
        help->showContents(QStringLiteral("/nonexistent/mirelo_en.hlp"));
        return help;
    });
}

// Whatever a window shows or a screen reader reads comes from the translation: a text left out
// of it, or looked up under another class than lupdate gave it, would show up here in Japanese.
void TestEnglish::everyTextOfAWindowIsEnglish()
{
    QFETCH(WindowMaker, make);
    // Declared before the window and so destroyed after it: the translation is there for as long
    // as the window lives.
    Translations english(Language::English);
    std::unique_ptr<QWidget> window(make());
    window->show();
    const QStringList left = japaneseLeft(window.get());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
}

void TestEnglish::everyTextOfAWindowIsLookedUp_data()
{
    // Takes over the rows of the English test and adds two windows, which have tests of their own
    // in English further down.
    everyTextOfAWindowIsEnglish_data();
    QTest::newRow("main window, its mode lists and grid filled") << WindowMaker([] {
        // Static, because the window and its commands work on these after the function has
        // returned. They also keep their state from one call to the next.
        static BusyGate gate;
        static PatternBytes table{};
        static GridModel grid;
        auto* main = new MainWindow(gate);
        // The commands fill the grid and the lists, and go with the window.
        new EditorCommands(*main, table, grid, gate, main);
        return main;
    });
    QTest::newRow("port dialog") << WindowMaker([] {
        // Static for the same reason, and in this order because the protocol is built on the line.
        static BusyGate gate;
        static SerialLine com;
        static KitProtocol protocol(com);
        return new PortDialog(nullptr, com, protocol, gate);
    });
}

// English texts too, and those of no language in particular, go through the translator: the
// Japanese test above cannot tell a heading or a list entry written as an English literal.
void TestEnglish::everyTextOfAWindowIsLookedUp()
{
    QFETCH(WindowMaker, make);
    // Installed and removed by hand, unlike Translations, which does both through its lifetime.
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    std::unique_ptr<QWidget> window(make());
    window->show();
    const QStringList left = textsWhere(window.get(), notLookedUp);
    // Removed before the check, because a failing QVERIFY2 returns from the function at once and
    // would skip anything after it.
    QCoreApplication::removeTranslator(&marking);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
}

void TestEnglish::englishAccessKeysStandInsideTheirWords_data()
{
    // Calling the other data function adds its column and its rows to this test's own table.
    everyTextOfAWindowIsLookedUp_data();
}

// An English menu or button marks its access key inside the word ("&File", "E&xit", "Save
// &As..."), never the Japanese way after it ("File(&F)", "Exit(X)"), and no two items of a menu,
// nor two controls of a window, share one.
void TestEnglish::englishAccessKeysStandInsideTheirWords()
{
    // Makes each window in English, collects the texts that carry access keys in groups within
    // which a key must be unique, and gathers all faults before failing.
    QFETCH(WindowMaker, make);
    Translations english(Language::English);
    std::unique_ptr<QWidget> window(make());
    window->show();
    if (auto* main = qobject_cast<MainWindow*>(window.get())) {
        // Undo and redo come with a history.
        static QUndoStack history;
        main->useHistory(history);
    }
    // One letter or digit in brackets, with or without the ampersand, at the end of the text or
    // just before three dots: "File(&F)" and "Save As(&A)..." match, "Cu&t" does not.
    const QRegularExpression japaneseWay(QStringLiteral("\\(&?[A-Za-z0-9]\\)(\\.\\.\\.)?$"));
    QStringList faults;
    // The key of a text, or none; a text marked the Japanese way is a fault.
    const auto keyOf = [&](const QString& text) -> QChar {
        // A doubled ampersand is a literal one and marks no key, so the pairs go first: "Save &&
        // E&xit" has the key x, not an ampersand. The text is copied because replace() changes it
        // in place.
        const QString plain = QString(text).replace(QStringLiteral("&&"), QString());
        const qsizetype at = plain.indexOf(QLatin1Char('&'));
        if (plain.contains(japaneseWay)) {
            faults << QStringLiteral("\"%1\" marks its key the Japanese way").arg(text);
        }
        // No ampersand, or one with nothing after it. The null character returned tells the caller
        // to pass over this text.
        if (at < 0 || at + 1 >= plain.size()) {
            return {};
        }
        // Catches an ampersand followed by a space or a sign, as in "Cut & Paste", where a single
        // one was written for a literal one.
        if (!plain.at(at + 1).isLetterOrNumber()) {
            faults << QStringLiteral("\"%1\": its key is no letter of a word").arg(text);
        }
        // Keys do not distinguish upper and lower case, so "&Save" and "Clo&se" clash.
        return plain.at(at + 1).toLower();
    };
    // Reports each clash within one group of texts. The later text replaces the earlier one under
    // its key, so a third text with the same key is reported against the second.
    const auto unique = [&](const QString& where, const QStringList& texts) {
        QHash<QChar, QString> seen;
        for (const QString& text : texts) {
            const QChar key = keyOf(text);
            if (key.isNull()) {
                continue;
            }
            if (seen.contains(key)) {
                faults << QStringLiteral("%1: \"%2\" and \"%3\" share their key")
                              .arg(where, seen.value(key), text);
            }
            seen.insert(key, text);
        }
    };
    QStringList controls;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        controls << button->text();
    }
    // Only a label with a buddy has an access key, which moves the focus to that buddy. In a label
    // without one an ampersand is ordinary text.
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy()) {
            controls << label->text();
        }
    }
    QStringList bar;
    for (const QMenuBar* menuBar : window->findChildren<QMenuBar*>()) {
        for (const QAction* menu : menuBar->actions()) {
            bar << menu->text();
        }
    }
    // The menu bar's titles answer to Alt and a letter just as the buttons and labels of the
    // window do, so they are checked as one group.
    unique(window->objectName(), controls + bar);
    // The keys of a menu's items count only while that menu is open, so each menu is a group of
    // its own and two menus may use the same letter.
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        QStringList items;
        for (const QAction* item : menu->actions()) {
            if (!item->isSeparator()) {
                items << item->text();
            }
        }
        unique(menu->title(), items);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestEnglish::thePortDialogAndItsFailureBoxAreEnglish()
{
    // Makes COM1 stand for a device that does not exist, so that opening it fails whatever ports
    // the machine has.
    qputenv("MIRELO_COM1", "/nonexistent/mirelo-test-port");
    Translations english(Language::English);
    BusyGate gate;
    SerialLine com;
    KitProtocol protocol(com);
    PortDialog dialog(nullptr, com, protocol, gate);
    dialog.show();
    // The title is the same in every language.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("COM Port Select"));
    QCOMPARE(portParts(dialog).okButton->text(), QStringLiteral("OK"));
    QCOMPARE(portParts(dialog).cancelButton->text(), QStringLiteral("Cancel"));
    const QStringList left = japaneseLeft(&dialog);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));

    test::ModalWatcher watcher;
    // Set up before the click: a modal box opened by the click can hold up the code after it until
    // somebody answers the box.
    watcher.answerMessageBox();
    portParts(dialog).okButton->click();
    QVERIFY(watcher.waitUntilDone());
    // Exactly one box: the failure must not be reported twice.
    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(watcher.seen.first().title, QStringLiteral("Port Open Failed"));
    QCOMPARE(watcher.seen.first().text,
             QStringLiteral("Could not open COM1.\rPlease choose the port again."));
    qunsetenv("MIRELO_COM1");
}

using TextMaker = std::function<QString()>;

// Each row holds a function that makes the text, because the text must be made after the test has
// installed the English translation. Most inputs are filled in by hand, so neither a kit nor a
// port is needed.
void TestEnglish::theCoresMessagesAreEnglish_data()
{
    QTest::addColumn<TextMaker>("make");
    QTest::addColumn<QString>("english");
    QTest::newRow("a file too large to open")
        << TextMaker([] {
               // Describes the file without creating one. It is marked as an existing regular file
               // so that the size is the only reason left to refuse it: 2,000,000 bytes against a
               // limit of 1,048,576.
               FileLook look;
               look.exists = true;
               look.regular = true;
               look.size = 2000000;
               return readRefusalText(ReadRefusal::TooLarge, look);
           })
        << QStringLiteral("It is 2,000,000 bytes long. It is larger than a pattern file can be (at "
                          "most 1,048,576 bytes).");
    // The temporary folder is a folder that is sure to exist, so its path serves as a file name
    // that cannot be written to.
    QTest::newRow("a folder in the way of a save")
        << TextMaker([] { return saveFailureText(saveEepFile(QDir::tempPath(), PatternBytes{})); })
        << QStringLiteral("Could not save the file \"%1\".\nThere is a folder of that name.")
               .arg(QDir::toNativeSeparators(QDir::tempPath()));
    // Really saves a file. The directory is removed, with the file in it, when the function
    // returns.
    QTest::newRow("a saved file") << TextMaker([] {
        QTemporaryDir dir;
        return saveStatusText(saveEepFile(dir.filePath(QStringLiteral("a.eep")), PatternBytes{}));
    }) << QStringLiteral("File saved.");
    QTest::newRow("the firmware in the message panel") << TextMaker([] {
        // Only the firmware is set; the row relies on a new ExchangeOutcome being a firmware query
        // that succeeded.
        ExchangeOutcome outcome;
        outcome.firmware = QByteArrayLiteral("MIRELO V1.10");
        return messagePanelText(outcome);
    }) << QStringLiteral("Firmware: MIRELO V1.10");
    QTest::newRow("a write without its acknowledgement") << TextMaker([] {
        ExchangeOutcome outcome;
        outcome.exchange = KitExchange::WritePattern;
        outcome.result = ExchangeOutcome::Result::WrongAcknowledgement;
        return messagePanelText(outcome);
    }) << QStringLiteral("Write failed (no terminator)");
    QTest::newRow("the details of a port that cannot be opened")
        << TextMaker([] {
               LineFailure failure;
               failure.kind = LineFailure::Kind::OpenRefused;
               failure.device = QStringLiteral("/dev/ttyUSB9");
               failure.error = QSerialPort::DeviceNotFoundError;
               failure.systemReason = QStringLiteral("No such file or directory");
               // Takes a list of failures, here with a single one, and then names its reason once
               // below the device.
               return openFailureDetails(failure.device, {failure});
           })
        << QStringLiteral("Device: /dev/ttyUSB9\nReason: No such file or directory "
                          "(DeviceNotFoundError)");
    QTest::newRow("a write that stopped at an acknowledgement")
        << TextMaker([] {
               ExchangeOutcome outcome;
               outcome.exchange = KitExchange::WritePattern;
               outcome.result = ExchangeOutcome::Result::WrongAcknowledgement;
               // 10 is 2 * 4 + 2, hence step 3 and LED3.
               outcome.done = 10;
               return failedExchangeMessage(outcome);
           })
        << QStringLiteral("Could not write the pattern to the kit.\rIt stopped at LED3 of step 3 (the reply was "
                          "not \"w\").\rThe kit's pattern is now only partly rewritten. Write "
                          "it again, or read it back to check.");
    QTest::newRow("a read the kit hung up on")
        << TextMaker([] {
               ExchangeOutcome outcome;
               outcome.exchange = KitExchange::ReadPattern;
               outcome.result = ExchangeOutcome::Result::LineError;
               // 100 is 25 * 4 with nothing left over, hence step 26 and LED1. Being a read, it
               // has no warning about a half-written pattern.
               outcome.done = 100;
               outcome.lineFailure.kind = LineFailure::Kind::DeviceLost;
               outcome.lineFailure.error = QSerialPort::ReadError;
               return failedExchangeMessage(outcome);
           })
        << QStringLiteral("Could not read the pattern from the kit.\rIt stopped at LED1 of step 26 (line error: "
                          "the device went away or stopped working).");
    QTest::newRow("a kit pulled out while it was written") << TextMaker([] {
        BatchKit kit;
        kit.state = BatchKit::State::Failed;
        kit.failure.kind = KitWriteFailure::Kind::Unplugged;
        return KitBatchTexts::stateText(kit);
    }) << QStringLiteral("Failed: unplugged");
    QTest::newRow("a kit being written") << TextMaker([] {
        BatchKit kit;
        kit.state = BatchKit::State::Writing;
        // Progress counts bytes of the 256 in a pattern, so 64 is shown as 25%.
        kit.progress = 64;
        return KitBatchTexts::stateText(kit);
    }) << QStringLiteral("Writing 25%");
    QTest::newRow("the record's header") << TextMaker([] {
        // With no kits the record is its heading line alone. The three bytes ahead of that line
        // are cut off before the rest is decoded.
        return QString::fromUtf8(KitBatchTexts::recordCsv({}).mid(3));
    }) << QStringLiteral("Time,Device,COM,Firmware,Result,Reason,Seconds\r\n");
    QTest::newRow("a device opened as a pattern file") << TextMaker([] {
        // Looks at a real device file and takes its refusal from readRefusal(), so the whole way
        // from the look to the words is tested, not only the wording.
        const FileLook look = lookAtFile(QStringLiteral("/dev/null"));
        return readRefusalText(readRefusal(look), look);
    }) << QStringLiteral("It is a device, not an ordinary file.");
}

// What the core libraries say reaches the windows in the run's language too (mirelo-cli, which
// installs no translation, keeps its own English).
void TestEnglish::theCoresMessagesAreEnglish()
{
    QFETCH(TextMaker, make);
    QFETCH(QString, english);
    // Has to stand before make() is called; a text made earlier would keep the language it was
    // made in.
    Translations translations(Language::English);
    QCOMPARE(make(), english);
}

void TestEnglish::theWindowSpeaksTheLanguageOfTheRun_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("languageMenu");
    QTest::addColumn<QString>("followSystem");
    QTest::newRow("Japanese") << Language::Japanese << QStringLiteral("切り取り(&T)")
                              << QStringLiteral("言語(&L)") << QStringLiteral("システムに合わせる");
    QTest::newRow("English") << Language::English << QStringLiteral("Cu&t")
                             << QStringLiteral("&Language")
                             << QStringLiteral("Same as the System");
}

void TestEnglish::theWindowSpeaksTheLanguageOfTheRun()
{
    QFETCH(Language, language);
    QFETCH(QString, cut);
    QFETCH(QString, languageMenu);
    QFETCH(QString, followSystem);
    {
        // The inner block ends the translation before the second window is made. The window is
        // declared later and so goes first.
        Translations translations(language);
        BusyGate gate;
        MainWindow main(gate);
        QCOMPARE(parts(main).cutAction->text(), cut);
        QCOMPARE(parts(main).languageMenu->title(), languageMenu);
        QCOMPARE(parts(main).systemLanguageAction->text(), followSystem);
        // Each language by its own name, whatever the window speaks.
        QCOMPARE(parts(main).japaneseAction->text(), QStringLiteral("日本語"));
        QCOMPARE(parts(main).englishAction->text(), QStringLiteral("English"));
    }
    // Gone with the translations: the program's own texts again.
    BusyGate gate;
    // Without a translator the texts written in the source are shown, and those are Japanese. If
    // the translation were still installed after its object is gone, the English row would fail
    // here.
    MainWindow main(gate);
    QCOMPARE(parts(main).cutAction->text(), QStringLiteral("切り取り(&T)"));
}

void TestEnglish::qtsOwnButtonsSpeakTheSameLanguage_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("close");
    QTest::newRow("Japanese") << Language::Japanese << QStringLiteral("キャンセル")
                              << QStringLiteral("閉じる");
    QTest::newRow("English") << Language::English << QStringLiteral("Cancel")
                             << QStringLiteral("Close");
}

void TestEnglish::qtsOwnButtonsSpeakTheSameLanguage()
{
    QFETCH(Language, language);
    QFETCH(QString, cancel);
    QFETCH(QString, close);
    // Only the Japanese run needs a catalogue, because English is the language Qt's own texts are
    // written in.
    if (language == Language::Japanese && !qtHasJapanese()) {
        QSKIP("Qt's Japanese translation (qt6-translations-l10n) is not installed");
    }
    Translations translations(language);
    // Never shown: the standard buttons have their texts as soon as they are created, which is
    // after the translations are installed.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
    QDialogButtonBox buttons(QDialogButtonBox::Close);
    QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), close);
}

// Each row gives the language of the run, the system's languages and the choice made in the menu.
// A message is expected only if the next start would speak another language, so choosing the
// running language, or a system setting that leads to it, is stored without a word.
void TestEnglish::choosingALanguageRemembersItAndSaysWhenItChanges_data()
{
    QTest::addColumn<Language>("running");
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<LanguageChoice>("choice");
    QTest::addColumn<QString>("stored");
    // The box, in the running language; empty when the next start speaks as this one does.
    QTest::addColumn<QString>("said");
    // "C" leads to Japanese, as the last row shows: following the system then changes nothing in a
    // Japanese run.
    const QStringList c{QStringLiteral("C")};
    const QStringList english{QStringLiteral("en-US"), QStringLiteral("en")};
    QTest::newRow("English chosen in a Japanese run")
        << Language::Japanese << c << LanguageChoice::English << QStringLiteral("en")
        << QStringLiteral("次に Mirelo を起動したときから、表示がEnglishに変わります。");
    QTest::newRow("Japanese chosen in an English run")
        << Language::English << english << LanguageChoice::Japanese << QStringLiteral("ja")
        << QStringLiteral("Mirelo will be in 日本語 from the next start.");
    // Following the system is stored as no language at all, yet it can still change the next
    // start: with English as the system's language the message has to appear.
    QTest::newRow("the system's, English, in a Japanese run")
        << Language::Japanese << english << LanguageChoice::System << QString()
        << QStringLiteral("次に Mirelo を起動したときから、表示がEnglishに変わります。");
    QTest::newRow("Japanese in a Japanese run")
        << Language::Japanese << c << LanguageChoice::Japanese << QStringLiteral("ja") << QString();
    QTest::newRow("the system's, C, in a Japanese run")
        << Language::Japanese << c << LanguageChoice::System << QString() << QString();
}

void TestEnglish::choosingALanguageRemembersItAndSaysWhenItChanges()
{
    QFETCH(Language, running);
    QFETCH(QStringList, uiLanguages);
    QFETCH(LanguageChoice, choice);
    QFETCH(QString, stored);
    QFETCH(QString, said);
    Translations translations(running);
    BusyGate gate;
    MainWindow main(gate);
    main.show();
    // The system's languages are handed in, so the result does not depend on the machine the test
    // runs on.
    LanguageCommands commands(main, running, uiLanguages);
    test::ModalWatcher watcher;
    // The watcher is given a box to answer only in rows that expect one; the other rows check at
    // the end that it saw none.
    if (!said.isEmpty()) {
        watcher.answerMessageBox();
    }
    QAction* item = choice == LanguageChoice::English    ? parts(main).englishAction
                    : choice == LanguageChoice::Japanese ? parts(main).japaneseAction
                                                         : parts(main).systemLanguageAction;
    item->trigger();
    QVERIFY(watcher.waitUntilDone());
    QVERIFY(item->isChecked());
    // Read through a new QSettings object, as the next start would do it. A value that was never
    // written and an empty one look the same here.
    QCOMPARE(QSettings().value(QStringLiteral("Settings/LANGUAGE")).toString(), stored);
    if (said.isEmpty()) {
        QVERIFY(watcher.seen.isEmpty());
    } else {
        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen.first().text, said);
        QCOMPARE(watcher.seen.first().icon, QMessageBox::Information);
    }
    // The window keeps its language until the next start.
    QCOMPARE(parts(main).cutAction->text(), running == Language::English
                                                ? QStringLiteral("Cu&t")
                                                : QStringLiteral("切り取り(&T)"));
}

void TestEnglish::theMenuShowsTheRememberedChoice()
{
    BusyGate gate;
    MainWindow main(gate);
    {
        LanguageCommands commands(main, Language::Japanese, {QStringLiteral("C")});
        // Nothing is stored yet, since the settings are cleared after every test, and the menu
        // then shows the system's language as the choice.
        QVERIFY(parts(main).systemLanguageAction->isChecked());
    }
    rememberLanguageChoice(LanguageChoice::English);
    // A second window with its own commands stands for the next start, because the remembered
    // choice is shown when the commands are set up. The first commands are gone by then.
    MainWindow again(gate);
    LanguageCommands commands(again, Language::English, {QStringLiteral("C")});
    // The three items exclude each other, so the other two are checked as well.
    QVERIFY(parts(again).englishAction->isChecked());
    QVERIFY(!parts(again).japaneseAction->isChecked());
    QVERIFY(!parts(again).systemLanguageAction->isChecked());
}

// The tests run in the C locale, whose language is Japanese: "en" in the settings makes the
// whole run English.
void TestEnglish::theSettingOverridesTheLocaleAtStartUp()
{
    QTemporaryDir windows;
    // Points the Windows folder at a temporary one, so that what start-up creates there is removed
    // with the test.
    qputenv("WINDIR", QFile::encodeName(windows.path()));
    rememberLanguageChoice(LanguageChoice::English);
    test::ModalWatcher watcher;
    QString portDialogTitle;
    // Start-up opens the port dialog modally and goes on only when it closes, so the closing has
    // to be arranged beforehand. The title is noted here because the dialog cannot be asked for it
    // afterwards.
    watcher.onNext([&portDialogTitle](QWidget* w) {
        portDialogTitle = w->windowTitle();
        w->close();
    });
    Program program;
    // No value means that start-up went through and the program is to run; a number would be an
    // exit code.
    QCOMPARE(program.startUp(), std::nullopt);
    QVERIFY(watcher.waitUntilDone());
    QCOMPARE(program.language(), Language::English);
    QCOMPARE(parts(*program.mainWindow()).cutAction->text(), QStringLiteral("Cu&t"));
    QVERIFY(parts(*program.mainWindow()).englishAction->isChecked());
    // The caption and the port dialog's title are the same in every language.
    QCOMPARE(program.mainWindow()->windowTitle(),
             QStringLiteral("MIRELO (ゆらき) Version 1.1.1[*]"));
    QCOMPARE(portDialogTitle, QStringLiteral("COM Port Select"));
    // The whole window as start-up leaves it, its mode lists, legend, grid and panels included.
    const QStringList left = japaneseLeft(program.mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    QCOMPARE(parts(*program.mainWindow()).fileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(parts(*program.mainWindow()).openButton->text(), QStringLiteral("Open"));
    // Start-up clears the pattern table, and the message of that clearing is what remains in the
    // panel.
    QCOMPARE(program.mainWindow()->statusText(StatusPanel::Message),
             QStringLiteral("Buffer cleared."));
    qunsetenv("WINDIR");
}

void TestEnglish::theHelpFileIsTheLanguagesOwn_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<bool>("englishPresent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Japanese") << Language::Japanese << true << QStringLiteral("mirelo.hlp");
    QTest::newRow("English") << Language::English << true << QStringLiteral("mirelo_en.hlp");
    // Without an English help file the Japanese one is expected, so that the help command still
    // has something to open.
    QTest::newRow("English, its help not installed")
        << Language::English << false << QStringLiteral("mirelo.hlp");
}

void TestEnglish::theHelpFileIsTheLanguagesOwn()
{
    QFETCH(Language, language);
    QFETCH(bool, englishPresent);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    // Both names are ordinary files in a temporary folder. In the fallback row the English one is
    // left out, which is all that sets that row apart from the one before it.
    for (const QString& name : {QStringLiteral("mirelo.hlp"), QStringLiteral("mirelo_en.hlp")}) {
        if (name == QLatin1String("mirelo_en.hlp") && !englishPresent) {
            continue;
        }
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><a name=\"contents\"></a>help</body></html>");
    }
    BusyGate gate;
    MainWindow main(gate);
    QPointer<AboutBox> about;
    // The folder is handed over with a slash at its end, which the path of a QTemporaryDir lacks.
    // The pointer to the About box is null, since finding the help file does not need one.
    InfoCommands commands(main, folder.path() + QLatin1Char('/'), about, language);
    QCOMPARE(commands.helpFileName(), folder.filePath(expected));
}

MIRELO_TEST_MAIN(TestEnglish)
#include "test_english.moc"
