#include "gridhistory.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "savedpattern.h"
#include "recoveryfile.h"
#include "pipeguard.h"
#include "startedgrid.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace mirelo;

namespace {

GridTexts clearedTexts()
{
    GridTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = i % 2 == 0 ? QStringLiteral("0") : QStringLiteral("1");
    }
    return texts;
}

// What the writer makes of the cleared grid.
QByteArray clearedText()
{
    QByteArray text("Mirelo recovery 1\n");
    for (int step = 0; step < 64; ++step) {
        text += "0\t1\t0\t1\t0\t1\t0\t1\n";
    }
    return text;
}

QByteArray withLine(int line, const QByteArray& replacement)
{
    QList<QByteArray> lines = clearedText().split('\n');
    lines[line - 1] = replacement;
    return lines.join('\n');
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files beside the recovery file that a damaged one was moved to.
QStringList setAsideFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("recovery-damaged-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

using Editor = mirelo::test::StartedGrid;

} // namespace

class TestRecoveryFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textsComeBackAsTheyWere();
    void textsTheFileCannotHoldAreWrittenAsTheirNumbers();
    void onlyTheWritersOwnTextIsRead_data();
    void onlyTheWritersOwnTextIsRead();
    void aDamagedFileIsSetAside_data();
    void aDamagedFileIsSetAside();
    void aRecoveryFileIsLeftInPlaceUntilChosen();
    void writesAboutASecondAfterAChange();
    void removesTheFileOnceNothingIsUnsaved();
    void writesNothingBeforeItStartsOrAfterItFinished();
    void reportsAFailingWriteOnce();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("data/recovery.txt")); }
    QString folder() const { return m_dir->filePath(QStringLiteral("data")); }
};

void TestRecoveryFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
}

void TestRecoveryFile::textsComeBackAsTheyWere()
{
    GridTexts texts = clearedTexts();
    texts[0] = QStringLiteral("5");
    texts[1] = QStringLiteral("007");     // leading zeros, as typed
    texts[3] = QString();                 // an emptied cell
    texts[9] = QStringLiteral("45");      // a time not yet cut by the leave rule
    texts[511] = QStringLiteral("32");    // the last cell a kit's time 32 leaves
    texts[200] = QStringLiteral("0000000000000031"); // the longest text kept as it is
    const QByteArray bytes = encodeRecoveryText(texts);
    QCOMPARE(encodeRecoveryText(clearedTexts()), clearedText());
    const std::optional<GridTexts> back = decodeRecoveryText(bytes);
    QVERIFY(back);
    QVERIFY(*back == texts);

    QVERIFY(saveRecoveryFile(path(), texts).ok());
    const RecoveryFileRead read = readRecoveryFile(path());
    QCOMPARE(read.outcome, RecoveryFileRead::Outcome::Found);
    QVERIFY(read.texts == texts);
}

void TestRecoveryFile::textsTheFileCannotHoldAreWrittenAsTheirNumbers()
{
    GridTexts texts = clearedTexts();
    texts[0] = QStringLiteral("4x");                 // a mode column: mode 4
    texts[1] = QStringLiteral("00000000000000020");  // 17 digits: time 20
    texts[2] = QStringLiteral("\t\n");               // nothing numeric: mode 0
    texts[3] = QStringLiteral("99999999999999999");  // a time beyond every limit
    const std::optional<GridTexts> back = decodeRecoveryText(encodeRecoveryText(texts));
    QVERIFY(back);
    QCOMPARE((*back)[0], QStringLiteral("4"));
    QCOMPARE((*back)[1], QStringLiteral("20"));
    QCOMPARE((*back)[2], QStringLiteral("0"));
    // As gridToTable reads it: clamped to 32767, which packs to stored time 1, time 31.
    QCOMPARE((*back)[3], QStringLiteral("31"));
}

void TestRecoveryFile::onlyTheWritersOwnTextIsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another header") << withLine(1, "Mirelo recovery 2");
    QTest::newRow("the header alone") << QByteArray("Mirelo recovery 1\n");
    QTest::newRow("a step missing") << clearedText().chopped(16);
    QTest::newRow("the last line end missing") << clearedText().chopped(1);
    QTest::newRow("a line more") << clearedText() + "0\t1\t0\t1\t0\t1\t0\t1\n";
    QTest::newRow("anything after the steps") << clearedText() + "x";
    QTest::newRow("seven texts on a line") << withLine(5, "0\t1\t0\t1\t0\t1\t0");
    QTest::newRow("nine texts on a line") << withLine(5, "0\t1\t0\t1\t0\t1\t0\t1\t0");
    QTest::newRow("a comma for a tab") << withLine(5, "0,1\t0\t1\t0\t1\t0\t1");
    QTest::newRow("a letter") << withLine(5, "0\t1\t0\tA\t0\t1\t0\t1");
    QTest::newRow("a sign") << withLine(5, "0\t+1\t0\t1\t0\t1\t0\t1");
    QTest::newRow("a text of 17 digits") << withLine(5, "0\t00000000000000001\t0\t1\t0\t1\t0\t1");
    QTest::newRow("carriage returns") << QByteArray(clearedText()).replace("\n", "\r\n");
    QTest::newRow("a zero byte") << withLine(64, QByteArray("0\t1\t0\t1\t0\t1\t0\t1\0", 16));
}

void TestRecoveryFile::onlyTheWritersOwnTextIsRead()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeRecoveryText(bytes));
}

void TestRecoveryFile::aDamagedFileIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("damaged text") << "text";
    QTest::newRow("far too large") << "large";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link that leads nowhere") << "dangling";
}

void TestRecoveryFile::aDamagedFileIsSetAside()
{
    QFETCH(QString, kind);
    QByteArray kept;
    if (kind == QLatin1String("text")) {
        kept = clearedText().chopped(20);
        QVERIFY(writeFile(path(), kept));
    } else if (kind == QLatin1String("large")) {
        kept = QByteArray(largestRecoveryFileSize + 1, '0');
        QVERIFY(writeFile(path(), kept));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path()));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    } else {
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere")), path()));
    }
    const bool pipe = kind == QLatin1String("pipe");
    std::optional<test::PipeGuard> guard;
    if (pipe) {
        guard.emplace(path());
    }

    const RecoveryFileRead read = readRecoveryFile(path());
    QCOMPARE(read.outcome, RecoveryFileRead::Outcome::Damaged);
    QVERIFY(!read.setAsideName.isEmpty());
    QCOMPARE(setAsideFiles(folder()), QStringList{QFileInfo(read.setAsideName).fileName()});
    // Moved, not removed and not opened: the name is free, and what stood there is kept.
    QVERIFY(!QFileInfo(path()).exists() && !QFileInfo(path()).isSymLink());
    if (!kept.isEmpty()) {
        QCOMPARE(fileBytes(read.setAsideName), kept);
    }
    if (guard) {
        QCOMPARE(guard->readerOpens(), 0);
        // The guard lets go of its pipe under the name it was given.
        QVERIFY(QFile::rename(read.setAsideName, path()));
        guard.reset();
        QVERIFY(QFile::rename(path(), read.setAsideName));
    }

    // The next start finds nothing; another damaged one gets a name of its own.
    QCOMPARE(readRecoveryFile(path()).outcome, RecoveryFileRead::Outcome::None);
    QVERIFY(writeFile(path(), "junk"));
    QCOMPARE(readRecoveryFile(path()).outcome, RecoveryFileRead::Outcome::Damaged);
    QCOMPARE(setAsideFiles(folder()).size(), 2);
}

void TestRecoveryFile::aRecoveryFileIsLeftInPlaceUntilChosen()
{
    QVERIFY(writeFile(path(), clearedText()));
    QCOMPARE(readRecoveryFile(path()).outcome, RecoveryFileRead::Outcome::Found);
    QCOMPARE(fileBytes(path()), clearedText());
    QVERIFY(setAsideFiles(folder()).isEmpty());
}

void TestRecoveryFile::writesAboutASecondAfterAChange()
{
    Editor editor;
    RecoveryWriter writer(editor.grid, *editor.saved, path());
    writer.start();
    QVERIFY(!writer.isPending());

    editor.type(3, 1, "4");
    editor.type(3, 2, "45");
    QVERIFY(writer.isPending());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path()), 10000);
    QVERIFY(!writer.isPending());
    std::optional<GridTexts> written = decodeRecoveryText(fileBytes(path()));
    QVERIFY(written);
    QVERIFY(*written == gridTexts(editor.grid));
    QCOMPARE((*written)[17], QStringLiteral("45")); // step 3's LED1 time, as typed

    // A bulk operation, then the file follows again.
    PatternBytes pattern = filledPattern(patternByte(4, 20));
    tableToGrid(pattern, editor.grid);
    QVERIFY(writer.isPending());
    QTRY_VERIFY_WITH_TIMEOUT(decodeRecoveryText(fileBytes(path())) == gridTexts(editor.grid),
                             10000);

    // Moving about changes nothing: no write is due.
    editor.grid.setCurrentCell(10, 3);
    editor.grid.setCurrentCell(11, 4);
    QVERIFY(!writer.isPending());
}

void TestRecoveryFile::removesTheFileOnceNothingIsUnsaved()
{
    Editor editor;
    RecoveryWriter writer(editor.grid, *editor.saved, path());
    writer.start();

    // Undone back to the saved pattern.
    editor.type(3, 1, "4");
    editor.grid.setCurrentCell(5, 5);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path()), 10000);
    editor.history->undo();
    QVERIFY(writer.isPending());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(path()), 10000);

    // Saved.
    editor.type(3, 1, "2");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path()), 10000);
    editor.saved->markGridSaved(SavedPattern::Place::File);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(path()), 10000);

    // A clean exit removes it at once.
    editor.type(3, 1, "3");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path()), 10000);
    writer.finish();
    QVERIFY(!QFile::exists(path()));
    QVERIFY(!writer.isPending());
}

void TestRecoveryFile::writesNothingBeforeItStartsOrAfterItFinished()
{
    // Before it starts, a recovery file from the last run waits for the user's choice.
    QVERIFY(writeFile(path(), "the last run's"));
    {
        Editor editor;
        RecoveryWriter writer(editor.grid, *editor.saved, path());
        editor.type(3, 1, "4");
        QVERIFY(!writer.isPending());
        // A clean exit before the start (the question still open) leaves it too.
        writer.finish();
        QCOMPARE(fileBytes(path()), QByteArray("the last run's"));
    }
    QVERIFY(QFile::remove(path()));

    // Started with work unsaved already (a restored file): written without a further change.
    Editor editor;
    editor.type(3, 1, "4");
    RecoveryWriter writer(editor.grid, *editor.saved, path());
    writer.start();
    QVERIFY(writer.isPending());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path()), 10000);

    // The session's end: written at once, and kept.
    editor.type(4, 1, "5");
    writer.writeNow();
    QVERIFY(decodeRecoveryText(fileBytes(path())) == gridTexts(editor.grid));
    writer.finish(true);
    editor.type(5, 1, "1");
    QVERIFY(!writer.isPending());
    QVERIFY(QFile::exists(path()));
}

void TestRecoveryFile::reportsAFailingWriteOnce()
{
    // The data folder's place is taken by a file: nothing can be made below it.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("blocked")), "x"));
    Editor editor;
    RecoveryWriter writer(editor.grid, *editor.saved,
                          m_dir->filePath(QStringLiteral("blocked/recovery.txt")));
    QSignalSpy failures(&writer, &RecoveryWriter::writeFailed);
    writer.start();
    editor.type(3, 1, "4");
    QVERIFY(failures.wait(10000));
    editor.type(4, 1, "4");
    editor.type(5, 1, "4");
    // Every further change tries again, silently.
    QTRY_VERIFY_WITH_TIMEOUT(!writer.isPending(), 10000);
    QCOMPARE(failures.count(), 1);
}

MIRELO_TEST_MAIN_CORE(TestRecoveryFile)
#include "test_recoveryfile.moc"
