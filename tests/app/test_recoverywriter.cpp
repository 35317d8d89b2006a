#include "gridhistory.h"
#include "gridmodel.h"
#include "handtimerclock.h"
#include "patterntable.h"
#include "recoverywriter.h"
#include "savedpattern.h"
#include "startedgrid.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace mirelo;
using mirelo::test::HandTimerClock;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A cell's text as a bulk operation writes it, without the cell rules' normalisation.
void setText(GridModel& grid, int row, int col, const QString& text)
{
    grid.setCurrentCell(row, col);
    grid.setCurrentText(text);
}

constexpr qint64 oneSecond = 1000000000;

using Editor = mirelo::test::StartedGrid;

} // namespace

// The recovery file's writer follows the grid on a clock of the test's own, so that "about a
// second after a change" is a step of the test, not a wait.
class TestRecoveryWriter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textsTheFileCannotHoldAreWrittenAsTheirNumbers();
    void writesASecondAfterAChange();
    void removesTheFileOnceNothingIsUnsaved();
    void writesNothingBeforeItStartsOrAfterItFinished();
    void reportsAFailingWriteOnce();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    HandTimerClock m_clock;
    QString path() const { return m_dir->filePath(QStringLiteral("data/recovery.txt")); }
    // The writer's second passes.
    void aSecondPasses() { m_clock.advance(oneSecond); }
};

void TestRecoveryWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
}

void TestRecoveryWriter::textsTheFileCannotHoldAreWrittenAsTheirNumbers()
{
    Editor editor;
    setText(editor.grid, 1, 1, QStringLiteral("4x"));                // a mode column: mode 4
    setText(editor.grid, 1, 2, QStringLiteral("00000000000000020")); // 17 digits: time 20
    setText(editor.grid, 1, 3, QStringLiteral("\t\n"));              // nothing numeric: mode 0
    setText(editor.grid, 1, 4, QStringLiteral("99999999999999999")); // beyond every limit
    setText(editor.grid, 1, 6, QStringLiteral("007"));               // kept as typed
    const GridTexts texts = recoveryTexts(editor.grid);
    QCOMPARE(texts[0], QStringLiteral("4"));
    QCOMPARE(texts[1], QStringLiteral("20"));
    QCOMPARE(texts[2], QStringLiteral("0"));
    // As gridToTable reads it: clamped to 32767, which packs to stored time 1, time 31.
    QCOMPARE(texts[3], QStringLiteral("31"));
    QCOMPARE(texts[5], QStringLiteral("007"));
    const std::optional<GridTexts> back = decodeRecoveryText(encodeRecoveryText(texts));
    QVERIFY(back && *back == texts);
}

void TestRecoveryWriter::writesASecondAfterAChange()
{
    Editor editor;
    RecoveryWriter writer(editor.grid, *editor.saved, path(), &m_clock);
    writer.start();
    QVERIFY(!writer.isPending());

    editor.type(3, 1, "4");
    QVERIFY(writer.isPending());
    // Not a moment early; a user who keeps typing does not put it off.
    m_clock.advance(oneSecond - 1);
    QVERIFY(!QFile::exists(path()));
    editor.type(3, 2, "45");
    m_clock.advance(1);
    QVERIFY(!writer.isPending());
    std::optional<GridTexts> written = decodeRecoveryText(fileBytes(path()));
    QVERIFY(written);
    QVERIFY(*written == recoveryTexts(editor.grid));
    QCOMPARE((*written)[17], QStringLiteral("45")); // step 3's LED1 time, as typed

    // A bulk operation, then the file follows again.
    PatternBytes pattern = filledPattern(patternByte(4, 20));
    tableToGrid(pattern, editor.grid);
    QVERIFY(writer.isPending());
    aSecondPasses();
    QVERIFY(decodeRecoveryText(fileBytes(path())) == recoveryTexts(editor.grid));

    // Moving about changes nothing: no write is due.
    editor.grid.setCurrentCell(10, 3);
    editor.grid.setCurrentCell(11, 4);
    QVERIFY(!writer.isPending());
}

void TestRecoveryWriter::removesTheFileOnceNothingIsUnsaved()
{
    Editor editor;
    RecoveryWriter writer(editor.grid, *editor.saved, path(), &m_clock);
    writer.start();

    // Undone back to the saved pattern.
    editor.type(3, 1, "4");
    editor.grid.setCurrentCell(5, 5);
    aSecondPasses();
    QVERIFY(QFile::exists(path()));
    editor.history->undo();
    QVERIFY(writer.isPending());
    aSecondPasses();
    QVERIFY(!QFile::exists(path()));

    // Saved.
    editor.type(3, 1, "2");
    aSecondPasses();
    QVERIFY(QFile::exists(path()));
    editor.saved->markGridSaved(SavedPattern::Place::File);
    aSecondPasses();
    QVERIFY(!QFile::exists(path()));

    // A clean exit removes it at once.
    editor.type(3, 1, "3");
    aSecondPasses();
    QVERIFY(QFile::exists(path()));
    editor.type(3, 1, "4");
    writer.finish();
    QVERIFY(!QFile::exists(path()));
    QVERIFY(!writer.isPending());
}

void TestRecoveryWriter::writesNothingBeforeItStartsOrAfterItFinished()
{
    // Before it starts, a recovery file from the last run waits for the user's choice.
    QVERIFY(writeFile(path(), "the last run's"));
    {
        Editor editor;
        RecoveryWriter writer(editor.grid, *editor.saved, path(), &m_clock);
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
    RecoveryWriter writer(editor.grid, *editor.saved, path(), &m_clock);
    writer.start();
    QVERIFY(writer.isPending());
    aSecondPasses();
    QVERIFY(QFile::exists(path()));

    // The session's end: written at once, and kept.
    editor.type(4, 1, "5");
    writer.writeNow();
    QVERIFY(decodeRecoveryText(fileBytes(path())) == recoveryTexts(editor.grid));
    writer.finish(true);
    editor.type(5, 1, "1");
    QVERIFY(!writer.isPending());
    QVERIFY(QFile::exists(path()));
}

void TestRecoveryWriter::reportsAFailingWriteOnce()
{
    // The data folder's place is taken by a file: nothing can be made below it.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("blocked")), "x"));
    Editor editor;
    RecoveryWriter writer(editor.grid, *editor.saved,
                          m_dir->filePath(QStringLiteral("blocked/recovery.txt")), &m_clock);
    QSignalSpy failures(&writer, &RecoveryWriter::writeFailed);
    writer.start();
    editor.type(3, 1, "4");
    aSecondPasses();
    QCOMPARE(failures.count(), 1);
    // Every further change tries again, silently.
    editor.type(4, 1, "4");
    aSecondPasses();
    editor.type(5, 1, "4");
    aSecondPasses();
    QVERIFY(!writer.isPending());
    QCOMPARE(failures.count(), 1);
}

MIRELO_TEST_MAIN_CORE(TestRecoveryWriter)
#include "test_recoverywriter.moc"
