#include "previewwindow.h"

#include "fonts.h"
#include "twips.h"
#include "gridmodel.h"
#include "gridpattern.h"
#include "gridtablemodel.h"
#include "timelineview.h"
#include "ledsample.h"
#include "modeanimation.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace mirelo {

namespace {

constexpr int sampleSide = 450; // twips
constexpr int normalSpeed = 2;  // ×1
constexpr std::chrono::milliseconds describeEvery{PreviewWindow::describeMs};

QString pauseText()
{
    return PreviewWindow::tr("一時停止");
}

QString playText()
{
    return PreviewWindow::tr("再生");
}

// Red like the mode window's samples: black to full red.
QColor sampleColour(double brightness)
{
    const LevelColour c = levelColour(static_cast<int>(std::lround(255 * brightness)));
    return {c.red, c.green, c.blue};
}

} // namespace

PreviewWindow::PreviewWindow(GridTableModel& cells, QWidget* owner, const PlaybackClock* clock)
    : QDialog(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint)
    , m_clock(clock ? *clock : m_steadyClock)
    , m_cells(&cells)
    , m_grid(cells.grid())
    , m_player(m_clock)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(tr("パターン プレビュー"));
    setFont(proportionalFont(9));
    // Time stands still until the window is first shown.
    m_player.setSuspended(true);

    auto* leds = new QGridLayout;
    leds->setHorizontalSpacing(twips(180));
    leds->setVerticalSpacing(twips(120));
    // Wide enough for the longest state, so that the window keeps its size while it plays.
    LedPlayState widest;
    widest.step = 63;
    widest.mode = 7;
    widest.time = 32;
    widest.unknownMode = true;
    const int stateWidth =
        fontMetrics().horizontalAdvance(stateText(widest) + QStringLiteral("　"));
    // Made row by row, so that a screen reader meets each LED's sample and its texts together.
    for (int led = 0; led < PatternPlayer::ledCount; ++led) {
        LedRow& row = m_rows[static_cast<std::size_t>(led)];
        const QString name = tr("LED%1").arg(led + 1);
        row.sample = new LedSample(this);
        row.sample->setObjectName(QStringLiteral("ledSample%1").arg(led + 1));
        row.sample->setAccessibleName(name);
        row.sample->setFixedSize(twips(sampleSide), twips(sampleSide));
        auto* label = new QLabel(name, this);
        label->setObjectName(QStringLiteral("ledName%1").arg(led + 1));
        row.state = new QLabel(this);
        row.state->setObjectName(QStringLiteral("ledState%1").arg(led + 1));
        row.state->setTextFormat(Qt::PlainText);
        row.state->setMinimumWidth(stateWidth);
        row.loop = new QLabel(this);
        row.loop->setObjectName(QStringLiteral("ledLoop%1").arg(led + 1));
        row.loop->setTextFormat(Qt::PlainText);
        row.loop->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.loop->setToolTip(tr("64 ステップを 1 周する長さ (キットの速さで)"));
        leds->addWidget(row.sample, led, 0);
        leds->addWidget(label, led, 1);
        leds->addWidget(row.state, led, 2);
        leds->addWidget(row.loop, led, 3);
    }
    // The room the timeline gives the window goes to the loop lengths, which change only with
    // an edit, not to the states, which are drawn again at every step.
    leds->setColumnStretch(3, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    m_pauseButton = new QPushButton(pauseText(), this);
    m_pauseButton->setObjectName(QStringLiteral("pauseButton"));
    m_pauseButton->setToolTip(tr("Space キーでも切り替えられます"));
    // Both texts fit, so the buttons do not move when it switches.
    m_pauseButton->setMinimumWidth(m_pauseButton->sizeHint().width() +
                                   std::max(0, fontMetrics().horizontalAdvance(playText()) -
                                                   fontMetrics().horizontalAdvance(pauseText())));
    m_restartButton = new QPushButton(tr("最初から"), this);
    m_restartButton->setObjectName(QStringLiteral("restartButton"));
    m_nextStepButton = new QPushButton(tr("次のステップ"), this);
    m_nextStepButton->setObjectName(QStringLiteral("nextStepButton"));
    m_nextStepButton->setToolTip(tr("一時停止中に、全 LED を次のステップの始めへ"));
    m_nextStepButton->setEnabled(false);
    auto* speedLabel = new QLabel(tr("速さ"), this);
    m_speedList = new QComboBox(this);
    m_speedList->setObjectName(QStringLiteral("speedList"));
    m_speedList->setAccessibleName(tr("速さ"));
    for (const double speed : speeds) {
        //: A speed of the preview, as a multiple of the kit's own.
        m_speedList->addItem(tr("×%1").arg(QString::number(speed)));
    }
    m_speedList->setCurrentIndex(normalSpeed);
    speedLabel->setBuddy(m_speedList);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_pauseButton);
    controls->addWidget(m_restartButton);
    controls->addWidget(m_nextStepButton);
    controls->addStretch(1);
    controls->addSpacing(twips(240));
    controls->addWidget(speedLabel);
    controls->addWidget(m_speedList);

    m_timeline = new TimelineView(m_grid, this);
    m_fitButton = new QPushButton(tr("全体表示"), this);
    m_fitButton->setObjectName(QStringLiteral("fitButton"));
    m_fitButton->setToolTip(tr("いちばん長い 1 周が収まるように表示します"));
    m_saveImageButton = new QPushButton(tr("画像として保存(&S)..."), this);
    m_saveImageButton->setObjectName(QStringLiteral("saveImageButton"));
    m_saveImageButton->setToolTip(tr("タイムラインの 1 周を PNG か SVG の画像に保存します"));
    auto* timelineControls = new QHBoxLayout;
    timelineControls->addWidget(m_fitButton);
    timelineControls->addStretch(1);
    timelineControls->addWidget(m_saveImageButton);

    // Grows as the user widens it: the timeline takes the room.
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(twips(180), twips(180), twips(180), twips(180));
    layout->setSpacing(twips(150));
    layout->addLayout(leds);
    layout->addWidget(rule);
    layout->addLayout(controls);
    layout->addWidget(m_timeline, 1);
    layout->addLayout(timelineControls);

    connect(m_pauseButton, &QPushButton::clicked, this, &PreviewWindow::togglePlaying);
    connect(m_restartButton, &QPushButton::clicked, this, &PreviewWindow::restart);
    connect(m_nextStepButton, &QPushButton::clicked, this, &PreviewWindow::stepForward);
    connect(m_speedList, &QComboBox::currentIndexChanged, this, &PreviewWindow::selectSpeed);
    connect(m_fitButton, &QPushButton::clicked, m_timeline, &TimelineView::fitAll);
    connect(m_saveImageButton, &QPushButton::clicked, this, &PreviewWindow::saveImageRequested);
    connect(m_timeline, &TimelineView::gridCellRequested, this, &PreviewWindow::gridCellRequested);
    // Space is the window's, wherever the focus is; a focused button still takes Enter.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(space, &QShortcut::activated, this, &PreviewWindow::togglePlaying);

    m_frameTimer = new QTimer(this);
    m_frameTimer->setObjectName(QStringLiteral("frameTimer"));
    m_frameTimer->setInterval(frameMs);
    connect(m_frameTimer, &QTimer::timeout, this, &PreviewWindow::showFrame);
    m_stepTimer = new QTimer(this);
    m_stepTimer->setObjectName(QStringLiteral("stepTimer"));
    m_stepTimer->setSingleShot(true);
    // Woken early, it would only find the step not yet over and sleep again.
    m_stepTimer->setTimerType(Qt::PreciseTimer);
    connect(m_stepTimer, &QTimer::timeout, this, &PreviewWindow::showFrame);
    // Changes come cell by cell: one reading after the burst, before the next frame.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setObjectName(QStringLiteral("reloadTimer"));
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(0);
    connect(m_reloadTimer, &QTimer::timeout, this, &PreviewWindow::showFrame);

    // Whatever changes the grid's texts reaches its item model: edits, fills, copies, a read
    // or an Open (one change of everything when the grid is shown again), an undo. The tint's
    // own changes carry only colour roles.
    connect(&cells, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) {
                    patternEdited();
                }
            });
    connect(&cells, &QAbstractItemModel::modelReset, this, &PreviewWindow::patternEdited);
    connect(&cells, &QAbstractItemModel::layoutChanged, this, &PreviewWindow::patternEdited);
    // The current cell is read as the leave rule will leave it: a move can change that reading.
    connect(&m_grid, &GridModel::currentCellChanged, this, &PreviewWindow::patternEdited);

    reloadPattern();
    showState(true);
}

PreviewWindow::~PreviewWindow()
{
    if (m_cells) {
        m_cells->setPlayingRows({});
    }
}

void PreviewWindow::bringToFront()
{
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

bool PreviewWindow::isAnimating() const
{
    return m_frameTimer->isActive();
}

bool PreviewWindow::isOpen() const
{
    return !m_player.isSuspended();
}

void PreviewWindow::togglePlaying()
{
    const bool playing = !m_player.isPlaying();
    m_player.setPlaying(playing);
    m_pauseButton->setText(playing ? pauseText() : playText());
    m_nextStepButton->setEnabled(!playing);
    refresh(true);
}

void PreviewWindow::setEditingEnabled(bool enabled)
{
    m_timeline->setEditable(enabled);
}

void PreviewWindow::restart()
{
    m_player.restart();
    m_timeline->restartPlayheads();
    refresh(true);
}

void PreviewWindow::stepForward()
{
    if (m_player.isPlaying()) {
        return;
    }
    m_player.stepForward();
    refresh(true);
}

void PreviewWindow::selectSpeed(int index)
{
    if (index < 0 || index >= static_cast<int>(speeds.size())) {
        return;
    }
    if (m_speedList->currentIndex() != index) {
        m_speedList->setCurrentIndex(index); // comes back here through the list's signal
        return;
    }
    m_player.setSpeed(speeds[static_cast<std::size_t>(index)]);
    refresh(true);
}

void PreviewWindow::patternEdited()
{
    m_patternStale = true;
    if (isOpen()) {
        m_reloadTimer->start();
    }
}

void PreviewWindow::reloadPattern()
{
    m_patternStale = false;
    m_player.setPattern(patternFromGridTexts(m_grid));
    m_timeline->setPattern(m_player.pattern());
    for (int led = 0; led < PatternPlayer::ledCount; ++led) {
        m_rows[static_cast<std::size_t>(led)].loop->setText(
            tr("1周 %1").arg(loopText(m_player.loopSeconds(led))));
    }
    emit patternReloaded();
}

void PreviewWindow::showFrame()
{
    refresh(false);
}

void PreviewWindow::refresh(bool describe)
{
    m_player.update();
    // A bulk operation shows the grid again when it ends, and its item model reports the change
    // then: never read the grid half rewritten.
    const bool reload = m_patternStale && !m_grid.isHidden();
    if (reload) {
        reloadPattern();
    }
    showState(describe || reload || !m_player.isRunning() ||
              m_clock.now() - m_describedAt >= describeEvery);
    updateTimers();
}

void PreviewWindow::updateTimers()
{
    const bool running = m_player.isRunning();
    // Frames only while a light changes on screen; otherwise a wake-up when the next step
    // begins, which also moves the grid's tint while the window is minimised, or when a
    // playhead is due to move.
    const bool drawn = isOpen() && m_mapped && !isMinimized();
    const bool animating = drawn && running && !m_player.isSteady();
    if (animating) {
        if (!m_frameTimer->isActive()) {
            m_frameTimer->start();
        }
    } else {
        m_frameTimer->stop();
    }
    if (isOpen() && running && !animating) {
        // The playheads move between steps as well: a wake-up when the next one reaches its
        // next pixel, but no more than every other frame's time, since a line that jumps a few
        // pixels at a time still reads as moving and each wake-up is a repaint.
        const double playhead =
            drawn ? std::max(m_timeline->secondsToNextPlayheadMove(m_player),
                             playheadWakeMs / 1000.0)
                  : std::numeric_limits<double>::infinity();
        const double next = std::min(m_player.secondsToNextStep(), playhead);
        const double ms = std::ceil(next * 1000) + 1;
        m_stepTimer->start(static_cast<int>(std::min(ms, 3'600'000.0)));
    } else {
        m_stepTimer->stop();
    }
}

void PreviewWindow::showState(bool describe)
{
    std::array<int, PatternPlayer::ledCount> playingRows{};
    for (int led = 0; led < PatternPlayer::ledCount; ++led) {
        LedRow& row = m_rows[static_cast<std::size_t>(led)];
        const LedPlayState state = m_player.led(led);
        row.sample->setFillColor(sampleColour(state.brightness));
        if (state.step != row.step || state.mode != row.mode || state.time != row.time) {
            row.step = state.step;
            row.mode = state.mode;
            row.time = state.time;
            row.state->setText(stateText(state));
        }
        if (describe) {
            row.sample->setAccessibleDescription(description(state));
        }
        if (isOpen()) {
            playingRows[static_cast<std::size_t>(led)] = GridModel::firstStepRow + state.step;
        }
    }
    m_timeline->showPlayer(m_player);
    if (describe) {
        m_describedAt = m_clock.now();
    }
    if (m_cells) {
        m_cells->setPlayingRows(playingRows);
    }
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show is the window system mapping the window again (restored after being
    // minimised); a spontaneous hide unmaps it but leaves it open.
    m_mapped = true;
    m_player.setSuspended(false);
    showFrame();
}

void PreviewWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    m_mapped = false;
    if (!event->spontaneous()) {
        // Closed: the grid's tint goes and time stands still.
        m_player.setSuspended(true);
        m_reloadTimer->stop();
        showState(true);
    }
    updateTimers();
}

void PreviewWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isOpen()) {
        showFrame();
    }
}

QString PreviewWindow::loopText(double seconds)
{
    const long whole = std::lround(seconds);
    const long minutes = whole / 60;
    return minutes > 0 ? tr("%1分%2秒").arg(minutes).arg(whole % 60) : tr("%1秒").arg(whole);
}

QString PreviewWindow::stateText(const LedPlayState& state)
{
    const QString mode =
        state.unknownMode ? tr("%1 (不明)").arg(state.mode) : QString::number(state.mode);
    return tr("ステップ %1　モード %2　時間 %3").arg(state.step + 1).arg(mode).arg(state.time);
}

QString PreviewWindow::description(const LedPlayState& state)
{
    return tr("ステップ %1、モード %2、時間 %3、明るさ %4%")
        .arg(state.step + 1)
        .arg(state.mode)
        .arg(state.time)
        .arg(std::lround(100 * state.brightness));
}

} // namespace mirelo
