#pragma once

#include <QString>

namespace mirelo {

inline constexpr int messagePanel = 1;
inline constexpr int filePanel = 2;

// The one seam through which the core writes to the status bar. The main window implements
// it; tests record it.
class StatusSink
{
public:
    virtual ~StatusSink() = default;
    // Panels are numbered 1 to 4; any other number is ignored.
    virtual void setStatusText(int panel, const QString& text) = 0;
};

} // namespace mirelo
