#pragma once

#include <QLabel>

namespace mirelo {

// A label with no text that draws a plain one-pixel border and holds, in its layout, the
// controls inside that border: a window's frame around its whole client area. It is as large as
// its layout needs (a label's own hints know only its text).
class BorderLabel : public QLabel
{
public:
    explicit BorderLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace mirelo
