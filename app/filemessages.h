#pragma once

#include "eepcodec.h"
#include "fileaccess.h"
#include "patternformats.h"

#include <QString>

namespace mirelo {

// The window's words for what the file routines found.

// Why Open did not read what the name stands for: "フォルダーで、ファイルではありません。" ...
QString readRefusalText(ReadRefusal refusal, const FileLook& look);
// Why a save left what the name stands for alone: "同じ名前のフォルダーがあります。" ...
QString replaceRefusalText(const FileLook& look);
// Why a read failed or was refused, for the box after it.
QString loadProblemText(const EepLoadResult& result);

// What was damaged in a ".eep" that was read all the same, one line a kind of problem with the
// first place it was found: "3 行目のチェックサムが合いません。" ...
QString eepDamageText(const EepDamage& damage);

// Why a ".bin" or ".csv" file of `size` bytes is no pattern: "3 行目の 4 列目が ..." ...
QString decodeProblemText(const PatternDecodeResult& result, qsizetype size);

// The message panel after a save, which has room for little more than a dozen characters:
// "ファイルを保存しました．" or "保存できませんでした．".
QString saveStatusText(const EepSaveResult& result);
// The box after a save that failed: the file, the reason, the system's text, whether the old
// file is kept.
QString saveFailureText(const EepSaveResult& result);

} // namespace mirelo
