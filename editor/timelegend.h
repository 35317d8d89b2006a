#pragma once

#include <QGroupBox>

namespace mirelo {

// The frame beside the grid that tells roughly how long each time value lasts (Frame1).
class TimeLegend : public QGroupBox
{
    Q_OBJECT
public:
    explicit TimeLegend(QWidget* parent = nullptr);
};

} // namespace mirelo
