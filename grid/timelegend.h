#pragma once

#include <QGroupBox>

#include <array>

class QLabel;

namespace mirelo {

// The frame beside the grid that tells roughly how long each time value lasts (timeLegend): the
// durations for modes 4 and 5 on the left, a note that modes 0 to 3 take half as long on the
// right, and the six mode names below.
class TimeLegend : public QGroupBox
{
    Q_OBJECT
public:
    explicit TimeLegend(QWidget* parent = nullptr);

    // A row of the left column: " 29　=　10  sec", or "  :" where the list skips values.
    static QString durationRow(int time);
    static QString skipRow();

    std::array<QLabel*, 2> columnHeadings{};
    std::array<QLabel*, 19> durationRows{};
    QLabel* halfTimeNote = nullptr;
    std::array<QLabel*, 6> modeCaptions{}; // mode 0 first
};

} // namespace mirelo
