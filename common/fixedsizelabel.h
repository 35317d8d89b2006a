#pragma once

#include <QLabel>

namespace mirelo {

// A label whose size the window fixes for its text (the drawn size, or what the text needs at
// the font in use). Once fixed, its size is all a layout needs to know: the label's own hints
// and, for a label that wraps, its height for every width the layouts try would lay the whole
// text out again each time, to no effect on where anything goes.
class FixedSizeLabel : public QLabel
{
public:
    explicit FixedSizeLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;

private:
    bool isFixed() const;
};

} // namespace mirelo
