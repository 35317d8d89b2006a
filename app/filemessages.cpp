/*
 * Turns the results of reading, decoding and saving a pattern file into the Japanese sentences
 * that FileCommands puts into its message boxes and its message panel. Each function works only
 * from the values passed to it: it opens no file, shows nothing and keeps no state, so the order
 * of calls does not matter. The public functions pick a sentence by the problem in the result and
 * fill in its line, address, size or file kind through the small helpers at the top. A problem
 * without a sentence of its own ends at the return after the switch, which gives either a general
 * sentence or an empty string.
 */
#include "filemessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>

namespace mirelo {

namespace {

// A noun, not a sentence: readRefusalText and replaceRefusalText put it in place of %1, so a new
// text here must fit both. Both callers give a folder its own sentence before they come here.
QString kindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return QCoreApplication::translate("mirelo::FileMessages", "フォルダー");
    case FileKind::Pipe:
        return QCoreApplication::translate("mirelo::FileMessages", "名前付きパイプ");
    case FileKind::Socket:
        return QCoreApplication::translate("mirelo::FileMessages", "ソケット");
    case FileKind::Device:
        return QCoreApplication::translate("mirelo::FileMessages", "デバイス");
    case FileKind::Regular:
    case FileKind::Special:
        break;
    }
    return QCoreApplication::translate("mirelo::FileMessages", "特別なファイル");
}

// The bound, and for a known size (not below 0) that size.
QString sizeRefusalText(qint64 size)
{
    // A fixed locale, so the digits are grouped the same way whatever the system's language:
    // 1048576 reads 1,048,576.
    const QLocale numbers(QLocale::Japanese);
    const QString bound =
        QCoreApplication::translate("mirelo::FileMessages",
                                    "読み込める大きさ（%1 バイトまで）を超えています。")
            .arg(numbers.toString(largestReadableFileSize));
    // A size of 0 counts as known. The bound is a whole sentence with its full stop, so it has to
    // stay the last part of the longer text.
    return size < 0
               ? bound
               : QCoreApplication::translate("mirelo::FileMessages", "大きさが %1 バイトあり、%2")
                     .arg(numbers.toString(size), bound);
}

// At least four hexadecimal digits, padded with zeros and in capitals: 26 becomes 001A. Four is a
// minimum width, not a limit, so 65536 becomes 10000 and is not cut.
QString hexAddress(int value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The reason for a save that failed but was not refused. None and CannotCreate share the general
// sentence at the end, so the box never shows an empty reason.
QString saveProblemText(SaveProblem problem)
{
    switch (problem) {
    case SaveProblem::None:
        break;
    case SaveProblem::NoName:
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "保存するファイルの名前がありません。");
    case SaveProblem::IsFolder:
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "同じ名前のフォルダーがあります。");
    case SaveProblem::NotRegular:
        return QCoreApplication::translate(
            "mirelo::FileMessages", "同じ名前の、ファイルではないもの（デバイスなど）があります。");
    case SaveProblem::ForeignLink:
        return QCoreApplication::translate(
            "mirelo::FileMessages",
            "この名前は、共有フォルダーに他のユーザーが置いたリンクです。リンクの先には保存しません。");
    case SaveProblem::FolderMissing:
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "保存先のフォルダーが見つかりません。");
    case SaveProblem::FileReadOnly:
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "ファイルが書き込み禁止になっています。");
    case SaveProblem::FolderReadOnly:
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "保存先のフォルダーに書き込めません。");
    case SaveProblem::CannotCreate:
        break;
    case SaveProblem::DiskFull:
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "ディスクの空き容量が足りません。");
    case SaveProblem::WriteFailed:
        return QCoreApplication::translate("mirelo::FileMessages", "ファイルに書き込めません。");
    case SaveProblem::ReplaceFailed:
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "書き込んだ内容で元のファイルを置き換えられません。");
    }
    return QCoreApplication::translate("mirelo::FileMessages", "ファイルを作成できません。");
}

} // namespace

// Which part of the look counts depends on the refusal: its kind for NotAFile, its size for
// TooLarge. None gives an empty string.
QString readRefusalText(ReadRefusal refusal, const FileLook& look)
{
    switch (refusal) {
    case ReadRefusal::None:
        break;
    case ReadRefusal::NotAFile:
        return look.kind == FileKind::Folder
                   ? QCoreApplication::translate("mirelo::FileMessages",
                                                 "フォルダーで、ファイルではありません。")
                   : QCoreApplication::translate("mirelo::FileMessages",
                                                 "%1で、普通のファイルではありません。")
                         .arg(kindText(look.kind));
    case ReadRefusal::TooLarge:
        return sizeRefusalText(look.size);
    }
    return {};
}

// Does not check whether the look is a reason to refuse; the caller has to know that already. A
// regular file passed here would be described as a special one.
QString replaceRefusalText(const FileLook& look)
{
    if (look.kind == FileKind::Folder) {
        return QCoreApplication::translate("mirelo::FileMessages",
                                           "同じ名前のフォルダーがあります。");
    }
    return QCoreApplication::translate(
               "mirelo::FileMessages",
               "同じ名前の%1があります。ファイルではないので置き換えません。")
        .arg(kindText(look.kind));
}

// Reads only the fields that belong to the problem: failedAddress for PastTable, the look for
// NotAFile and TooLarge. The line number and the system's own error text are left to the caller,
// which adds them around this sentence.
QString loadProblemText(const EepLoadResult& result)
{
    switch (result.problem) {
    case EepLoadProblem::None:
        break;
    case EepLoadProblem::CannotOpen:
        return QCoreApplication::translate("mirelo::FileMessages", "ファイルを開けません。");
    case EepLoadProblem::ReadFailed:
        return QCoreApplication::translate("mirelo::FileMessages", "ファイルを読み込めません。");
    case EepLoadProblem::PastTable:
        // The limit is the first address outside the range, so the last valid one shown is one
        // less: a limit of 256 would read 00FF.
        return QCoreApplication::translate(
                   "mirelo::FileMessages",
                   "番地 %1 のレコードがバッファーの範囲（0000～%2）を超えています。")
            .arg(hexAddress(result.failedAddress), hexAddress(eepSlotLimit - 1));
    case EepLoadProblem::NotAFile:
        return readRefusalText(ReadRefusal::NotAFile, result.look);
    case EepLoadProblem::TooLarge:
        return readRefusalText(ReadRefusal::TooLarge, result.look);
    }
    return {};
}

// One line for each kind of damage found, so between none and three, always in this order. A
// single case and several have separate sentences, because only the latter give a count.
QString eepDamageText(const EepDamage& damage)
{
    QStringList lines;
    if (damage.badChecksums == 1) {
        lines += QCoreApplication::translate("mirelo::FileMessages",
                                             "%1 行目のチェックサムが合いません。")
                     .arg(damage.firstBadChecksumLine);
    } else if (damage.badChecksums > 1) {
        lines += QCoreApplication::translate("mirelo::FileMessages",
                                             "%1 行目のチェックサムが合いません（ほかに %2 行）。")
                     .arg(damage.firstBadChecksumLine)
                     .arg(damage.badChecksums - 1);
    }
    if (damage.repeatedRecords == 1) {
        lines += QCoreApplication::translate(
                     "mirelo::FileMessages",
                     "%1 行目のレコード（番地 %2）は、前のレコードが書いた番地にもう一度書いています。")
                     .arg(damage.firstRepeatedLine)
                     .arg(hexAddress(damage.firstRepeatedAddress));
    } else if (damage.repeatedRecords > 1) {
        lines += QCoreApplication::translate(
                     "mirelo::FileMessages",
                     "%1 行目のレコード（番地 %2）は、前のレコードが書いた番地にもう一度書いています"
                     "（ほかに %3 行）。")
                     .arg(damage.firstRepeatedLine)
                     .arg(hexAddress(damage.firstRepeatedAddress))
                     .arg(damage.repeatedRecords - 1);
    }
    // The text can speak of the value left by clearing because openNamed clears the table before
    // the reader fills it.
    if (damage.unnamedSlots == 1) {
        lines += QCoreApplication::translate(
                     "mirelo::FileMessages",
                     "番地 %1 はどのレコードにも書かれていません。消去したときの値のままです。")
                     .arg(hexAddress(damage.firstUnnamedSlot));
    } else if (damage.unnamedSlots > 1) {
        // Here the count is the total, with the first address included, so nothing is subtracted
        // as it is for the lines above.
        lines += QCoreApplication::translate("mirelo::FileMessages",
                                             "どのレコードにも書かれていない番地が %1 個あります"
                                             "（最初は %2）。消去したときの値のままです。")
                     .arg(damage.unnamedSlots)
                     .arg(hexAddress(damage.firstUnnamedSlot));
    }
    return lines.join(u'\n');
}

// The size is used for BinSize alone; the other sentences take their numbers from the result or
// from constants. loadStrictly calls this only when the file itself was read without error.
QString decodeProblemText(const PatternDecodeResult& result, qsizetype size)
{
    const QLocale numbers(QLocale::Japanese);
    switch (result.problem) {
    case PatternDecodeProblem::BinSize:
        return QCoreApplication::translate("mirelo::FileMessages", "大きさが %1 バイトです。.bin のパターンはちょうど %2 バイトです。")
            .arg(numbers.toString(size))
            .arg(patternByteCount);
    case PatternDecodeProblem::CsvEmpty:
        return QCoreApplication::translate("mirelo::FileMessages", "ファイルが空で、1 行目の見出しがありません。");
    case PatternDecodeProblem::CsvHeader:
        return QCoreApplication::translate("mirelo::FileMessages", "%1 行目が見出しの行「%2」ではありません。")
            .arg(result.line)
            .arg(QString::fromLatin1(csvHeader));
    // The line in the result is the one that was wanted and not there, so the file ended one line
    // earlier: 20 in the result is shown as 19.
    case PatternDecodeProblem::CsvTooShort:
        return QCoreApplication::translate("mirelo::FileMessages", "%1 行目でファイルが終わっています。パターンは %2 ステップです。")
            .arg(result.line - 1)
            .arg(patternStepCount);
    // The 8 is a literal, unlike the step and byte counts, so a change to the numbers in a line
    // must be repeated here.
    case PatternDecodeProblem::CsvTooManyNumbers:
        return QCoreApplication::translate("mirelo::FileMessages", "%1 行目に数値が %2 個より多くあります。").arg(result.line).arg(8);
    case PatternDecodeProblem::CsvNumberMissing:
        return QCoreApplication::translate("mirelo::FileMessages", "%1 行目の %2 列目に数値がありません。").arg(result.line).arg(result.column);
    case PatternDecodeProblem::CsvNotANumber:
        return QCoreApplication::translate("mirelo::FileMessages", "%1 行目の %2 列目が整数ではありません。").arg(result.line).arg(result.column);
    // The bounds of the mode, and those of the time below, are part of the text itself. If they
    // change, the sentences and their translations must change too.
    case PatternDecodeProblem::CsvModeOutOfRange:
        return QCoreApplication::translate("mirelo::FileMessages", "%1 行目の %2 列目のモードが 0～7 の範囲にありません。")
            .arg(result.line)
            .arg(result.column);
    case PatternDecodeProblem::CsvTimeOutOfRange:
        return QCoreApplication::translate("mirelo::FileMessages", "%1 行目の %2 列目の時間が 1～32 の範囲にありません。")
            .arg(result.line)
            .arg(result.column);
    case PatternDecodeProblem::CsvTooManyLines:
        return QCoreApplication::translate("mirelo::FileMessages", "見出しと %1 ステップの後にも行があります（%2 行目）。")
            .arg(patternStepCount)
            .arg(result.line);
    // Listed by name instead of under a default, so that a compiler which checks switches over
    // enums can point out a new problem that has no text.
    case PatternDecodeProblem::None:
    case PatternDecodeProblem::EepNotARecord:
    case PatternDecodeProblem::EepPastTable:
    case PatternDecodeProblem::EepBadDigit:
    case PatternDecodeProblem::EepNoPatternSlots:
    case PatternDecodeProblem::EepUnreadable:
        break;
    }
    return QCoreApplication::translate("mirelo::FileMessages", "パターンのファイルではありません。");
}

// Says only whether the save worked, to fit the panel; the reason is in the box, from
// saveFailureText.
QString saveStatusText(const EepSaveResult& result)
{
    return result.saved
               ? QCoreApplication::translate("mirelo::FileMessages", "ファイルを保存しました．")
               : QCoreApplication::translate("mirelo::FileMessages", "保存できませんでした．");
}

QString saveFailureText(const EepSaveResult& result)
{
    // A refused save is explained by what stands under the name, any other failure by its problem.
    const QString reason =
        result.refused ? replaceRefusalText(result.look) : saveProblemText(result.problem);
    // Both values go into one arg call, which replaces them together. With two chained calls, a
    // file named a%2.eep would have the reason put into its name.
    QString text = QCoreApplication::translate("mirelo::FileMessages",
                                               "ファイル「%1」を保存できませんでした。\n%2")
                       .arg(QDir::toNativeSeparators(result.fileName), reason);
    if (!result.systemError.isEmpty()) {
        text +=
            QCoreApplication::translate("mirelo::FileMessages", "\n（%1）").arg(result.systemError);
    }
    // Said only when the result vouches for it; otherwise the box makes no statement about the old
    // file.
    if (result.oldFileKept) {
        text += QCoreApplication::translate("mirelo::FileMessages",
                                            "\n元のファイルは変更されていません。");
    }
    return text;
}

} // namespace mirelo
