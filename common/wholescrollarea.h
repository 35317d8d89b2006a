#pragma once

#include <QScrollArea>

namespace mirelo {

// A scroll area that asks for the whole of what it holds, and for its scroll bar's room beside
// it while it scrolls: where the window has the room nothing scrolls, and where it has not
// (a small screen) the rest of the window stays in sight and this part scrolls.
class WholeScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit WholeScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace mirelo
