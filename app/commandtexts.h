#pragma once

#include <QCoreApplication>
#include <QString>

namespace mirelo {

// The message panel's words after the pattern table has been cleared: start-up, the Tools
// menu's "バッファクリア(&C)" and Open all say it.
inline QString tableClearedText()
{
    return QCoreApplication::translate("mirelo::CommandTexts", "バッファーをクリアしました。");
}

} // namespace mirelo
