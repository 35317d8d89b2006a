/*
 * Runs StartUp() against temp folders chosen through the WINDIR environment variable and checks
 * both ways it can end. Success is an empty result with the main window visible; failure is a
 * nonzero status after one critical message box, with no window left showing. Each test sets
 * WINDIR before its StartUp() call, and cleanup() removes it afterwards. The tests share one
 * temporary folder, so each works under its own name inside it.
 */
#include "info/frmabout.h"
#include "modalwatcher.h"
#include "shell/frmmain.h"
#include "shell/program.h"
#include "testmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

using namespace mirelo;

class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void createsAMissingTempFolderAndComesUp();
    void aFileNamedTempCountsAsPresent();
    void tempFolderFailureEndsWithItsMessage_data();
    void tempFolderFailureEndsWithItsMessage();

private:
    QTemporaryDir m_dir;
};

void TestStartUp::cleanup()
{
    // Runs after every test and every data row, even one that a failed check ended early, so no
    // WINDIR value reaches the next.
    qunsetenv("WINDIR");
}

void TestStartUp::createsAMissingTempFolderAndComesUp()
{
    const QString windows = m_dir.filePath(QStringLiteral("fresh/WINDOWS"));
    qputenv("WINDIR", QFile::encodeName(windows));
    Program program;
    QCOMPARE(program.StartUp(), std::nullopt);

    QVERIFY(QFileInfo(windows + QStringLiteral("/temp")).isDir());
    // "fresh" was missing too, so the folders were made one level at a time and the path got
    // its trailing separator on the way.
    QCOMPARE(program.tempFolder(), QDir::toNativeSeparators(windows + QStringLiteral("/temp/")));
    frmMain* main = program.mainWindow();
    QVERIFY(main && main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("MIRELO (ゆらき) Version 1.1.1"));
    QCOMPARE(main->statusText(1), QStringLiteral("バッファーをクリアしました。"));
    QCOMPARE(main->statusText(2), QString());
    QCOMPARE(program.state().WordCount, 127);
    QCOMPARE(program.state().AppFolder,
             QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator());
    // The fill must stop exactly at index 511: entries 0 to 511 hold 0x1F, and entry 512, checked
    // below, stays 0.
    for (int i = 0; i < 512; ++i) {
        QCOMPARE(program.state().PatternTable[static_cast<std::size_t>(i)], quint8{0x1F});
    }
    QCOMPARE(program.state().PatternTable[512], quint8{0});

    // The About box is loaded but hidden, labelled at start-up.
    frmAbout* about = program.aboutBox();
    QVERIFY(about && !about->isVisible());
    QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 1.1.1"));
    QVERIFY(about->lblDisclaimer->text().startsWith(QStringLiteral("ｻﾎﾟｰﾄﾍﾟｰｼﾞ : http")));
}

void TestStartUp::aFileNamedTempCountsAsPresent()
{
    const QString windows = m_dir.filePath(QStringLiteral("withfile"));
    // The Windows folder itself exists here, so the name "temp" inside it is the only thing under
    // test.
    QVERIFY(QDir().mkpath(windows));
    QFile file(windows + QStringLiteral("/temp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("WINDIR", QFile::encodeName(windows));

    Program program;
    QCOMPARE(program.StartUp(), std::nullopt);
    // Still a plain file, so start-up went ahead without replacing it by a folder.
    QVERIFY(QFileInfo(windows + QStringLiteral("/temp")).isFile());
    QVERIFY(program.mainWindow()->isVisible());
}

void TestStartUp::tempFolderFailureEndsWithItsMessage_data()
{
    // windir goes into the environment; shownFolder is the folder exactly as the message must
    // spell it, with a trailing separator in the first row and none in the second.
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
    // The answer has to be arranged before StartUp(), because a modal box holds that call until
    // someone closes it.
    watcher.answerMessageBox(QMessageBox::Ok);
    Program program;
    const std::optional<int> status = program.StartUp();
    QVERIFY(status.has_value());
    QVERIFY(*status != 0);
    // A mismatch returns from the test here, so first() below is never called on an empty list.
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
    // Hidden top-level widgets are allowed; only a visible one fails, and its object name is
    // printed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
}

MIRELO_TEST_MAIN(TestStartUp)
#include "test_startup.moc"
