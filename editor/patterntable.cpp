/*
 * Blanks the pattern slots, then reports it to the status sink.
 */
#include "editor/patterntable.h"

#include "shell/statussink.h"

#include <algorithm>

namespace mirelo {

void ClearPatternTable(PatternTableBytes& table, StatusSink& status)
{
    // 0x1F has mode bits 0 and time 32 - 31 = 1.
    std::fill(table.begin(), table.begin() + 512, quint8{0x1F});
    status.SetStatusText(messagePanel, QStringLiteral("バッファーをクリアしました。"));
}

} // namespace mirelo
