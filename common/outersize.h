#pragma once

#include <QSize>

class QWidget;

namespace mirelo {

// Fixes a window's outer size (frame included) at `outer` twips. The frame is only known once
// the window manager has mapped the window, so the client size is corrected again after every
// showing.
void keepOuterSize(QWidget* window, QSize outer);

} // namespace mirelo
