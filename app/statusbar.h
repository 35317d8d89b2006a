#pragma once

#include <QStatusBar>
#include <QTimer>

#include <array>

class QLabel;
class QLocale;
class QProgressBar;

namespace mirelo {

// The locale's short time format without its seconds: the panel changes once a minute.
QString hoursAndMinutesFormat(const QLocale& locale);

// The main window's status bar: four panels that are plain labels, so their texts stay put (a
// status bar's transient message would hide them) and a screen reader can read each one.
// Panel 1 is the message panel, 2 the file panel, 3 the date and 4 the time; the last two keep
// themselves current.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Panels outside 1 to 4 are ignored. Works whether the bar is shown or hidden.
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    QLabel* panel(int panel) const;

    // A bar for something slow that is under way (an exchange with the kit), in the message
    // panel's place: shown with the first call, and the panel is back with hideProgress(). The
    // panel's text is kept and may change meanwhile. A total of 0 or less shows a bar that only
    // says that something is going on.
    //
    // Cheap enough to call for every byte: after the first call the bar takes the latest value
    // at most progressIntervalMs later, about 30 times a second, and is then painted with the
    // next paint of the window rather than at once.
    void showProgress(int done, int total);
    static constexpr int progressIntervalMs = 33;
    void hideProgress();
    QProgressBar* progressBar() const { return m_progress; }

private:
    void refreshClock();
    void applyProgress();

    std::array<QLabel*, 4> m_panels{};
    QProgressBar* m_progress = nullptr;
    QTimer m_progressTimer;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    QTimer m_clock;
};

} // namespace mirelo
