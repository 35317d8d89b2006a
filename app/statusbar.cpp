#include "statusbar.h"

#include "controlsize.h"
#include "twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

namespace mirelo {

namespace {

// The room QStatusBar keeps above and below its panels.
constexpr int statusBarSpacing = 3 + 2;

} // namespace

QString hoursAndMinutesFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds and what separates them from the minutes ("HH:mm:ss" -> "HH:mm").
    format.remove(QRegularExpression(QStringLiteral("[:.,]?\\s*s+")));
    return format.contains(QLatin1Char('m')) ? format.trimmed() : QStringLiteral("HH:mm");
}

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusPanels"));
    setSizeGripEnabled(false);

    static const char* const names[] = {QT_TR_NOOP("メッセージ"), QT_TR_NOOP("ファイル"),
                                        QT_TR_NOOP("日付"), QT_TR_NOOP("時刻")};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setAccessibleDescription(tr(names[i]));
        label->setObjectName(QStringLiteral("statusPanel%1").arg(i + 1));
        m_panels[i] = label;
    }
    label(StatusPanel::Message)->setMinimumWidth(twips(1440));
    setPanelText(StatusPanel::Message, tr("ｽﾃｰﾀｽ"));
    setPanelText(StatusPanel::File, QString());
    label(StatusPanel::File)->setFixedWidth(twips(5000));
    label(StatusPanel::Date)->setMinimumWidth(twips(1000));
    label(StatusPanel::Time)->setMinimumWidth(twips(1000));
    label(StatusPanel::Date)->setAlignment(Qt::AlignCenter);
    label(StatusPanel::Time)->setAlignment(Qt::AlignCenter);

    // The drawn height, or more when a panel's text needs it.
    int panelHeight = 0;
    for (const QLabel* panel : m_panels) {
        const QMargins frame = panel->contentsMargins();
        panelHeight = std::max(panelHeight, labelNeed(panel).height() + 2 * panel->frameWidth() -
                                                frame.top() - frame.bottom());
    }
    setFixedHeight(std::max(twips(270), panelHeight + statusBarSpacing));

    addWidget(label(StatusPanel::Message), 1);
    addWidget(label(StatusPanel::File));
    addWidget(label(StatusPanel::Date));
    addWidget(label(StatusPanel::Time));

    m_progress = new StatusProgressBar(this);
    m_progress->setObjectName(QStringLiteral("statusProgress"));
    m_progress->setAccessibleName(tr("進み具合"));
    m_progress->setMinimumWidth(twips(1440));
    m_progress->setTextVisible(true);
    // It stands in the message panel's place while it shows: the bar has no room for a fifth
    // panel, and the message panel's text is of the last action, not of the one under way.
    insertWidget(1, m_progress, 1);
    m_progress->hide();
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setTimerType(Qt::PreciseTimer);
    m_progressTimer.setInterval(progressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &StatusBar::applyProgress);

    m_clock.setSingleShot(true);
    m_clock.setTimerType(Qt::CoarseTimer);
    connect(&m_clock, &QTimer::timeout, this, &StatusBar::refreshClock);
    refreshClock();
}

void StatusBar::setPanelText(StatusPanel panel, const QString& text)
{
    QLabel* shown = label(panel);
    shown->setText(text);
    // The message panel is narrow for some texts: the whole text is in its tool tip.
    shown->setToolTip(text);
    // A screen reader announces the panel by what it is and what it says.
    shown->setAccessibleName(tr("%1：%2").arg(shown->accessibleDescription(), text));
}

QString StatusBar::panelText(StatusPanel panel) const
{
    return label(panel)->text();
}

QLabel* StatusBar::panel(StatusPanel panel) const
{
    return label(panel);
}

void StatusBar::showProgress(int done, int total)
{
    m_progressDone = done;
    m_progressTotal = total;
    if (m_progress->isHidden()) {
        applyProgress();
        label(StatusPanel::Message)->hide();
        m_progress->show();
    } else if (m_progressShown.hasExpired(progressIntervalMs)) {
        applyProgress();
    } else if (!m_progressTimer.isActive()) {
        m_progressTimer.start();
    }
}

void StatusBar::applyProgress()
{
    m_progressTimer.stop();
    m_progressShown.start();
    // QProgressBar::setValue repaints the bar there and then whenever the value it shows
    // changes. With updates off meanwhile, switching them on again asks for a paint instead.
    m_progress->setUpdatesEnabled(false);
    if (m_progressTotal > 0) {
        if (m_progress->maximum() != m_progressTotal || m_progress->minimum() != 0) {
            m_progress->setRange(0, m_progressTotal);
        }
        m_progress->setShownValue(qBound(0, m_progressDone, m_progressTotal));
    } else {
        m_progress->setRange(0, 0);
    }
    m_progress->setUpdatesEnabled(true);
}

void StatusBar::hideProgress()
{
    // A screen reader's last look at the bar finds the value it ends on, not the last one that
    // was passed on while bytes came.
    if (!m_progress->isHidden()) {
        applyProgress();
        m_progress->publishValue();
    }
    m_progressTimer.stop();
    m_progress->hide();
    m_progress->reset();
    label(StatusPanel::Message)->show();
}

void StatusBar::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    setPanelText(StatusPanel::Date, locale.toString(now.date(), QLocale::ShortFormat));
    setPanelText(StatusPanel::Time, locale.toString(now.time(), hoursAndMinutesFormat(locale)));
    // Wake just after the next minute begins; the date follows at midnight the same way.
    const int intoMinute = now.time().second() * 1000 + now.time().msec();
    m_clock.start(60000 - intoMinute + 20);
}

} // namespace mirelo
