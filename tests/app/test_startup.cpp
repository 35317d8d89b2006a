#include "infocommands.h"
#include "mainwindow.h"
#include "program.h"
#include "portdialog.h"
#include "serialline.h"
#include "aboutbox.h"
#include "kitsimprocess.h"
#include "modalwatcher.h"
#include "plantedfile.h"
#include "testmain.h"
#include "windowparts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <functional>

using mirelo::test::aboutParts;
using mirelo::test::parts;
using mirelo::test::portParts;
using namespace mirelo;

namespace {

struct SeenPortDialog
{
    bool shown = false;
    bool ownedByMain = false;
    bool modalInFront = false;
    bool com1Selected = false;
    bool mainVisible = false;
};

// Answers the port dialog of step 13 with one of its buttons, once it has noted how it came up.
void answerPortDialog(test::ModalWatcher& watcher, Program& program, SeenPortDialog& seen,
                      const char* button)
{
    watcher.onNext([&program, &seen, button](QWidget* w) {
        auto* dialog = qobject_cast<PortDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        MainWindow* main = program.mainWindow();
        seen.shown = true;
        seen.ownedByMain = dialog->parentWidget() == main;
        seen.modalInFront = dialog->isModal() && QApplication::activeModalWidget() == dialog &&
                            dialog->windowHandle() &&
                            dialog->windowHandle()->transientParent() == main->windowHandle();
        seen.com1Selected = portParts(*dialog).com1Option->isChecked();
        seen.mainVisible = main->isVisible();
        QPushButton* target = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        // Later, from the dialog's own loop: OK waits for the kit in a loop of its own.
        QTimer::singleShot(0, target, &QPushButton::click);
    });
}

void verifyPortDialogCameUp(const SeenPortDialog& seen)
{
    QVERIFY(seen.shown);
    QVERIFY(seen.ownedByMain);
    QVERIFY(seen.modalInFront);
    QVERIFY(seen.com1Selected);
    QVERIFY(seen.mainVisible);
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void createsAMissingTempFolderAndComesUp();
    void aFileNamedTempCountsAsPresent();
    void tempFolderFailureEndsWithItsMessage_data();
    void tempFolderFailureEndsWithItsMessage();
    void aSettingsFileThatIsNoFileIsSetAside_data();
    void aSettingsFileThatIsNoFileIsSetAside();
    // Last: closing the main window ends the application's event loop.
    void portCheckAtStartUpAndClosingClosesThePort();

private:
    QTemporaryDir m_dir;
};

void TestStartUp::cleanup()
{
    qunsetenv("WINDIR");
    qunsetenv("MIRELO_COM1");
}

void TestStartUp::createsAMissingTempFolderAndComesUp()
{
    const QString windows = m_dir.filePath(QStringLiteral("fresh/WINDOWS"));
    qputenv("WINDIR", QFile::encodeName(windows));
    Program program;
    test::ModalWatcher watcher;
    SeenPortDialog seen;
    answerPortDialog(watcher, program, seen, "cancelButton");
    QCOMPARE(program.startUp(), std::nullopt);
    verifyPortDialogCameUp(seen);
    QVERIFY(!program.com()->isOpen());

    QVERIFY(QFileInfo(windows + QStringLiteral("/temp")).isDir());
    // "fresh" was missing too, so the folders were made one level at a time and the path got
    // its trailing separator on the way.
    QCOMPARE(program.tempFolder(), QDir::toNativeSeparators(windows + QStringLiteral("/temp/")));
    MainWindow* main = program.mainWindow();
    QVERIFY(main && main->isVisible());
    // Qt's place for the unsaved-work mark, which the caption shows only while there is some.
    QCOMPARE(main->windowTitle(), QStringLiteral("MIRELO (ゆらき) Version 1.1.1[*]"));
    QVERIFY(!main->isWindowModified());
    QCOMPARE(main->statusText(StatusPanel::Message), QStringLiteral("バッファーをクリアしました。"));
    QCOMPARE(main->statusText(StatusPanel::File), QString());
    // The help file is looked for in the program's folder.
    QCOMPARE(program.infoCommands()->helpFileName(),
             QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator() +
                 QStringLiteral("mirelo.hlp"));
    QVERIFY(program.patternTable() == filledPattern(0x1F));
    // What start-up put into the grid is not the user's to undo.
    QVERIFY(!parts(*main).undoAction->isEnabled());
    QVERIFY(!parts(*main).redoAction->isEnabled());

    // The About box is loaded but hidden, labelled at start-up.
    AboutBox* about = program.aboutBox();
    QVERIFY(about && !about->isVisible());
    QCOMPARE(aboutParts(*about).versionLabel->text(), QStringLiteral("Version 1.1.1"));
    QVERIFY(
        aboutParts(*about).disclaimerLabel->text().startsWith(QStringLiteral("ｻﾎﾟｰﾄﾍﾟｰｼﾞ : http")));
}

void TestStartUp::aFileNamedTempCountsAsPresent()
{
    const QString windows = m_dir.filePath(QStringLiteral("withfile"));
    QVERIFY(QDir().mkpath(windows));
    QFile file(windows + QStringLiteral("/temp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("WINDIR", QFile::encodeName(windows));

    Program program;
    test::ModalWatcher watcher;
    SeenPortDialog seen;
    answerPortDialog(watcher, program, seen, "cancelButton");
    QCOMPARE(program.startUp(), std::nullopt);
    QVERIFY(seen.shown);
    QVERIFY(QFileInfo(windows + QStringLiteral("/temp")).isFile());
    QVERIFY(program.mainWindow()->isVisible());
}

void TestStartUp::tempFolderFailureEndsWithItsMessage_data()
{
    QTest::addColumn<QString>("windir");
    QTest::addColumn<QString>("shownFolder");
    // A file in the way: the step-by-step creation runs and leaves its separator on the text.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTest::newRow("uncreatable") << blocker + QStringLiteral("/WINDOWS")
                                 << QDir::toNativeSeparators(blocker +
                                                             QStringLiteral("/WINDOWS/temp/"));
    // A Windows folder on drive A is refused before anything is tried.
    QTest::newRow("drive A") << QStringLiteral("A:/WINDOWS") << QStringLiteral("A:/WINDOWS/temp");
}

void TestStartUp::tempFolderFailureEndsWithItsMessage()
{
    QFETCH(QString, windir);
    QFETCH(QString, shownFolder);
    qputenv("WINDIR", QFile::encodeName(windir));

    test::ModalWatcher watcher;
    watcher.answerMessageBox(QMessageBox::Ok);
    Program program;
    const std::optional<int> status = program.startUp();
    QVERIFY(status.has_value());
    QVERIFY(*status != 0);
    QCOMPARE(watcher.seen.size(), 1);
    const test::SeenMessageBox& box = watcher.seen.first();
    QCOMPARE(box.title, QStringLiteral("ﾃﾝﾌﾟﾌｫﾙﾀﾞ作成失敗"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text,
             QStringLiteral("ﾃﾝﾎﾟﾗﾘﾌｫﾙﾀﾞｰの作成に失敗しました。\r") + shownFolder +
                 QStringLiteral("　を、\r予め作成し再度ソフトウエアを起動してください。"));
    // Nothing else was shown.
    QCOMPARE(program.mainWindow(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
}

// With a kit on COM1, OK at start-up opens the port and shows the firmware text; closing the
// main window then closes the port before the program ends.
void TestStartUp::portCheckAtStartUpAndClosingClosesThePort()
{
    qputenv("WINDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("withkit"))));
    test::KitSim kit;
    QVERIFY2(kit.start(), qPrintable(kit.errorString()));
    qputenv("MIRELO_COM1", kit.devicePath().toLocal8Bit());

    Program program;
    test::ModalWatcher watcher;
    SeenPortDialog seen;
    answerPortDialog(watcher, program, seen, "okButton");
    QCOMPARE(program.startUp(), std::nullopt);
    qunsetenv("MIRELO_COM1");
    verifyPortDialogCameUp(seen);
    MainWindow* main = program.mainWindow();
    QVERIFY(main->isVisible());
    QCOMPARE(main->statusText(StatusPanel::Message), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
    QVERIFY(program.com()->isOpen());
    QVERIFY(program.com()->lineSettings() == LineSettings{});

    QVERIFY(main->close());
    QVERIFY(!program.com()->isOpen());
}

void TestStartUp::aSettingsFileThatIsNoFileIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("a pipe, which held the start for ever")
        << "fifo" << "は通常のファイルではないため、";
    QTest::newRow("a folder") << "folder" << "は通常のファイルではないため、";
    QTest::newRow("a sparse file of 2 GB") << "huge" << "は大きすぎるため、";
}

// The program starts with the default settings and says, once, what it did with the file.
void TestStartUp::aSettingsFileThatIsNoFileIsSetAside()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    qputenv("WINDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("settings"))));
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Mirelo");
    const QString settings = config + QStringLiteral("/Mirelo.conf");
    QDir(config).removeRecursively();
    QVERIFY(QDir().mkpath(config));
    QVERIFY(mirelo::test::plantNoFile(settings, kind));
    Program program;
    test::ModalWatcher watcher;
    SeenPortDialog seen;
    answerPortDialog(watcher, program, seen, "cancelButton");
    QCOMPARE(program.startUp(), std::nullopt);
    verifyPortDialogCameUp(seen);
    const QStringList setAside = QDir(config).entryList(
        {QStringLiteral("Mirelo-damaged-*.conf")}, QDir::AllEntries | QDir::System);
    QCOMPARE(setAside.size(), 1);
    QCOMPARE(program.mainWindow()->statusText(StatusPanel::Message),
             QStringLiteral("設定ファイルを読めないため、既定の設定で起動しました。%1 %2%3 に移しました。")
                 .arg(settings, says, config + u'/' + setAside.first()));
    QDir(config).removeRecursively();
}

MIRELO_TEST_MAIN(TestStartUp)
#include "test_startup.moc"
