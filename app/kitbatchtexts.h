#pragma once

#include "kitbatchwriter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

namespace mirelo {

// The words of the window that writes every kit, for its rows and for the record it saves.
class KitBatchTexts
{
    Q_DECLARE_TR_FUNCTIONS(KitBatchTexts)

public:
    // "待機", "書込み中 40%", "照合中", "完了", "失敗：外されました" ...
    static QString stateText(const BatchKit& kit);
    // Why a write failed, short enough for a row: "外されました", "照合で違いがありました" ...
    static QString reasonText(const KitWriteFailure& failure);
    // The same with what a row has no room for (the system's words, the byte, the difference).
    static QString detailsText(const KitWriteFailure& failure);
    // "COM3", or empty when no COM number stands for the device.
    static QString portText(const ProbeCandidate& candidate);

    // The record as a spreadsheet reads it: a header, then a line per attempt (time, device,
    // COM, firmware, result, reason, seconds), in UTF-8 with a byte-order mark, CR LF line ends
    // and fields quoted where they need it.
    static QByteArray recordCsv(const QList<KitWriteAttempt>& attempts);
};

} // namespace mirelo
