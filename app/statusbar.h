#pragma once

#include "statusprogressbar.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <array>

class QLocale;

namespace mirelo {

// The status bar's panels.
enum class StatusPanel
{
    // The short result of the last action.
    Message = 1,
    // The pattern file last opened or saved.
    File = 2,
    Date = 3,
    Time = 4,
};

// The locale's short time format without its seconds: the panel changes once a minute.
QString hoursAndMinutesFormat(const QLocale& locale);

// A panel that shows as much of its text as its width allows, eliding the rest (at the end,
// or in the middle for a path, so that the file's name stays in sight); a cut text is whole in
// its tool tip, and always in its accessible name.
class StatusPanelLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusPanelLabel(Qt::TextElideMode elide, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    // Whether the text shown is cut.
    bool isElided() const { return text() != m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_elide;
    QString m_fullText;
};

// The main window's status bar: four panels that are plain labels, so their texts stay put (a
// status bar's transient message would hide them) and a screen reader can read each one.
// The date and the time keep themselves current.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Works whether the bar is shown or hidden.
    void setPanelText(StatusPanel panel, const QString& text);
    QString panelText(StatusPanel panel) const;
    StatusPanelLabel* panel(StatusPanel panel) const;

    // The share of the bar's width the file panel may take at most; the message panel takes
    // what the others leave.
    static constexpr int filePanelShareDivisor = 3;

    // A bar for something slow that is under way (an exchange with the kit), in the message
    // panel's place: shown with the first call, and the panel is back with hideProgress(). The
    // panel's text is kept and may change meanwhile. A total of 0 or less shows a bar that only
    // says that something is going on.
    //
    // Cheap enough to call for every byte: the bar takes a value at most every
    // progressIntervalMs, 20 times a second (smooth to the eye; each repaint is work that the
    // exchange's thread does between two bytes), and is then painted with the next paint of the
    // window rather than at once. A call that comes when the interval is over shows its value
    // there and then, so while values keep coming nothing wakes the program but the calls
    // themselves; a value held back is shown at the latest progressIntervalMs after it came, so
    // the bar always ends on the last one. A screen reader is told the value at a slower rate
    // still (StatusProgressBar::accessibleIntervalMs), and the last one as the bar goes.
    void showProgress(int done, int total);
    static constexpr int progressIntervalMs = 50;
    void hideProgress();
    StatusProgressBar* progressBar() const { return m_progress; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshClock();
    void applyProgress();

    StatusPanelLabel* label(StatusPanel panel) const
    {
        return m_panels[static_cast<std::size_t>(static_cast<int>(panel) - 1)];
    }

    std::array<StatusPanelLabel*, 4> m_panels{};
    StatusProgressBar* m_progress = nullptr;
    QTimer m_progressTimer;
    // Since the bar last took a value.
    QElapsedTimer m_progressShown;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    QTimer m_clock;
};

} // namespace mirelo
