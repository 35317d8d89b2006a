#include "editor/timelegend.h"

#include "shell/fonts.h"

namespace mirelo {

TimeLegend::TimeLegend(QWidget* parent)
    : QGroupBox(QStringLiteral("Time/Modeについて　(およその時間)"), parent)
{
    setObjectName(QStringLiteral("Frame1"));
    setFont(proportionalFont(9, true));
}

} // namespace mirelo
