#pragma once

#include <QString>

namespace mirelo {

// The message panel's words after the pattern table has been cleared: start-up, the Tools
// menu's "バッファクリア(&C)" and Open all say it.
inline QString tableClearedText()
{
    return QStringLiteral("バッファーをクリアしました。");
}

} // namespace mirelo
