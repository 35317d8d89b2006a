/*
 * Checks the exact Japanese texts built from load and save results, using hand-made result values,
 * so no file is opened or written. Helpers fill the result structs, the _data slots pair each with
 * its expected wording, and Qt Test runs the slot of the same name without the suffix once per
 * row. Load results give one text, while save results give a short panel line and, for failures, a
 * longer box text.
 */
#include "filemessages.h"
#include "testmain.h"

using namespace mirelo;

// Lets QTest::addColumn and QFETCH carry the struct as a column type. The macro has to stand at
// global scope, hence the qualified names.
Q_DECLARE_METATYPE(mirelo::EepLoadResult)
Q_DECLARE_METATYPE(mirelo::EepSaveResult)

namespace {

FileLook lookOf(FileKind kind, qint64 size = 0)
{
    FileLook look;
    look.exists = true;
    look.regular = kind == FileKind::Regular;
    look.kind = kind;
    look.size = size;
    return look;
}

// Derives the outcome from the problem: NotAFile and TooLarge become Refused, and every other
// problem becomes Failed. A new problem that counts as a refusal must be added to this condition.
EepLoadResult loadResult(EepLoadProblem problem, const FileLook& look = {}, int address = 0)
{
    EepLoadResult result;
    result.outcome = problem == EepLoadProblem::NotAFile || problem == EepLoadProblem::TooLarge
                         ? EepLoadOutcome::Refused
                         : EepLoadOutcome::Failed;
    result.problem = problem;
    result.look = look;
    result.failedAddress = address;
    return result;
}

// The fixed name must match the one in the expected box texts, which begin with /p/a.eep.
EepSaveResult saveResult(SaveProblem problem, bool oldFileKept = false, QString systemError = {})
{
    EepSaveResult result;
    result.problem = problem;
    result.fileName = QStringLiteral("/p/a.eep");
    result.oldFileKept = oldFileKept;
    result.systemError = std::move(systemError);
    return result;
}

} // namespace

// The window's words for what the file routines found, each outcome with its text.
class TestFileMessages : public QObject
{
    Q_OBJECT

private slots:
    void loadProblems_data()
    {
        QTest::addColumn<EepLoadResult>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("cannot open")
            << loadResult(EepLoadProblem::CannotOpen) << QStringLiteral("ファイルを開けません。");
        QTest::newRow("read failed")
            << loadResult(EepLoadProblem::ReadFailed) << QStringLiteral("ファイルを読み込めません。");
        // The address is expected as four uppercase hex digits without a prefix, so 0x02a0 reads
        // 02A0.
        QTest::newRow("a record past the table")
            << loadResult(EepLoadProblem::PastTable, {}, 0x02a0)
            << QStringLiteral("番地 02A0 のレコードがバッファーの範囲（0000～0200）を超えています。");
        QTest::newRow("a folder") << loadResult(EepLoadProblem::NotAFile, lookOf(FileKind::Folder))
                                  << QStringLiteral("フォルダーで、ファイルではありません。");
        QTest::newRow("a named pipe")
            << loadResult(EepLoadProblem::NotAFile, lookOf(FileKind::Pipe))
            << QStringLiteral("名前付きパイプで、普通のファイルではありません。");
        QTest::newRow("a device")
            << loadResult(EepLoadProblem::NotAFile, lookOf(FileKind::Device))
            << QStringLiteral("デバイスで、普通のファイルではありません。");
        // 2,000,000 is above the limit of 1,048,576 bytes, and both numbers are expected with
        // grouped digits.
        QTest::newRow("a file far too large")
            << loadResult(EepLoadProblem::TooLarge, lookOf(FileKind::Regular, 2000000))
            << QStringLiteral("大きさが 2,000,000 バイトあり、読み込める大きさ（1,048,576 バイトまで）"
                              "を超えています。");
        // With a size of -1 the text names only the limit and leaves out the file's own size.
        QTest::newRow("a file that grew too large while read")
            << loadResult(EepLoadProblem::TooLarge, lookOf(FileKind::Regular, -1))
            << QStringLiteral("読み込める大きさ（1,048,576 バイトまで）を超えています。");
    }

    void loadProblems()
    {
        QFETCH(EepLoadResult, result);
        QFETCH(QString, text);
        QCOMPARE(loadProblemText(result), text);
    }

    void saves_data()
    {
        QTest::addColumn<EepSaveResult>("result");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("box");
        EepSaveResult saved;
        saved.saved = true;
        QTest::newRow("saved") << saved << QStringLiteral("ファイルを保存しました．") << QString();
        // Each box text begins with this line. Panel texts end in ． but box texts in 。, and the
        // exact comparison fails if the two are mixed up.
        const QString start = QStringLiteral("ファイル「/p/a.eep」を保存できませんでした。\n");
        const QString failed = QStringLiteral("保存できませんでした．");
        QTest::newRow("no name") << saveResult(SaveProblem::NoName) << failed
                                 << start + QStringLiteral("保存するファイルの名前がありません。");
        // This row and the socket row get their result from refusedSave instead of the local
        // helper, so they also check how a look becomes a save problem.
        QTest::newRow("a folder in the way, refused")
            << refusedSave(QStringLiteral("/p/a.eep"), lookOf(FileKind::Folder)) << failed
            << start + QStringLiteral("同じ名前のフォルダーがあります。");
        QTest::newRow("a socket in the way, refused")
            << refusedSave(QStringLiteral("/p/a.eep"), lookOf(FileKind::Socket)) << failed
            << start + QStringLiteral("同じ名前のソケットがあります。ファイルではないので置き換えません。");
        QTest::newRow("missing folder")
            << saveResult(SaveProblem::FolderMissing) << failed
            << start + QStringLiteral("保存先のフォルダーが見つかりません。");
        // The order is fixed: the reason, the system error in full-width brackets on its own line,
        // then the note that the old file is unchanged.
        QTest::newRow("read-only folder, the old file kept")
            << saveResult(SaveProblem::FolderReadOnly, true, QStringLiteral("Permission denied"))
            << failed
            << start + QStringLiteral("保存先のフォルダーに書き込めません。\n（Permission denied）\n"
                                      "元のファイルは変更されていません。");
        QTest::newRow("read-only file")
            << saveResult(SaveProblem::FileReadOnly) << failed
            << start + QStringLiteral("ファイルが書き込み禁止になっています。");
        QTest::newRow("disk full")
            << saveResult(SaveProblem::DiskFull, true) << failed
            << start + QStringLiteral("ディスクの空き容量が足りません。\n元のファイルは変更されていません。");
        QTest::newRow("cannot create") << saveResult(SaveProblem::CannotCreate) << failed
                                       << start + QStringLiteral("ファイルを作成できません。");
    }

    void saves()
    {
        QFETCH(EepSaveResult, result);
        QFETCH(QString, panel);
        QFETCH(QString, box);
        QCOMPARE(saveStatusText(result), panel);
        // An empty box column marks the successful save, for which no failure text is asked.
        if (!box.isEmpty()) {
            QCOMPARE(saveFailureText(result), box);
        }
    }
};

MIRELO_TEST_MAIN(TestFileMessages)

#include "test_filemessages.moc"
