#include "statusbar.h"

#include "twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

namespace mirelo {

namespace {

// The room QStatusBar keeps above and below its panels.
constexpr int statusBarSpacing = 3 + 2;
// Between a panel's text and its frame, besides the frame's own margins.
constexpr int textPad = 4;

} // namespace

StatusPanelLabel::StatusPanelLabel(Qt::TextElideMode elide, QWidget* parent)
    : QLabel(parent)
    , m_elide(elide)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    // The panel's width comes from the bar, not from its text: a long text is cut, never
    // widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusPanelLabel::setFullText(const QString& text)
{
    m_fullText = text;
    elide();
    updateGeometry();
}

QSize StatusPanelLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right() +
                2 * frameWidth() + 2 * margin() + textPad,
            QLabel::sizeHint().height()};
}

QSize StatusPanelLabel::minimumSizeHint() const
{
    return {minimumWidth(), QLabel::minimumSizeHint().height()};
}

void StatusPanelLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void StatusPanelLabel::elide()
{
    const QFontMetrics metrics = fontMetrics();
    const int room = std::max(0, contentsRect().width() - 2 * margin() - textPad);
    QString shown = metrics.elidedText(m_fullText, m_elide, room);
    if (m_elide == Qt::ElideMiddle && shown != m_fullText) {
        // A path cut among its folders, the file's name whole while it fits.
        const qsizetype slash = std::max(m_fullText.lastIndexOf(QLatin1Char('/')),
                                         m_fullText.lastIndexOf(QLatin1Char('\\')));
        if (slash > 0) {
            const QString name = m_fullText.mid(slash);
            const int nameWidth = metrics.horizontalAdvance(name);
            const int folderRoom = room - nameWidth;
            if (folderRoom > metrics.horizontalAdvance(QStringLiteral("/…/"))) {
                shown = metrics.elidedText(m_fullText.left(slash), Qt::ElideMiddle, folderRoom) +
                        name;
            }
        }
    }
    if (shown != text()) {
        setText(shown);
    }
    if (m_elide == Qt::ElideMiddle) {
        // A path: the whole of it always, where to find the file.
        setToolTip(m_fullText);
    } else {
        setToolTip(shown != m_fullText ? m_fullText : QString());
    }
}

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
        auto* label = new StatusPanelLabel(i == 1 ? Qt::ElideMiddle : Qt::ElideRight, this);
        label->setAccessibleDescription(tr(names[i]));
        label->setObjectName(QStringLiteral("statusPanel%1").arg(i + 1));
        m_panels[i] = label;
    }
    label(StatusPanel::Message)->setMinimumWidth(twips(1440));
    setPanelText(StatusPanel::Message, tr("ｽﾃｰﾀｽ"));
    setPanelText(StatusPanel::File, QString());
    // The file panel as wide as its path, up to its share of the bar; the message panel takes
    // the rest. The date and the time as wide as their texts.
    label(StatusPanel::File)->setMinimumWidth(twips(600));
    label(StatusPanel::Date)->setMinimumWidth(twips(1000));
    label(StatusPanel::Time)->setMinimumWidth(twips(1000));
    label(StatusPanel::Date)->setAlignment(Qt::AlignCenter);
    label(StatusPanel::Time)->setAlignment(Qt::AlignCenter);
    for (StatusPanel fixed : {StatusPanel::Date, StatusPanel::Time}) {
        label(fixed)->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    }
    label(StatusPanel::File)->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    // The drawn height, or more when a panel's line needs it: its letters' descent included.
    int panelHeight = 0;
    for (const QLabel* panel : m_panels) {
        panelHeight =
            std::max(panelHeight, panel->fontMetrics().height() + 2 * panel->frameWidth());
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
    StatusPanelLabel* shown = label(panel);
    shown->setFullText(text);
    // A screen reader announces the panel by what it is and what it says, all of it.
    shown->setAccessibleName(tr("%1：%2").arg(shown->accessibleDescription(), text));
}

QString StatusBar::panelText(StatusPanel panel) const
{
    return label(panel)->fullText();
}

StatusPanelLabel* StatusBar::panel(StatusPanel panel) const
{
    return label(panel);
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    label(StatusPanel::File)
        ->setMaximumWidth(std::max(label(StatusPanel::File)->minimumWidth(),
                                   width() / filePanelShareDivisor));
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
