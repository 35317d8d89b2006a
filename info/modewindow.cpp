#include "info/modewindow.h"

#include "common/fonts.h"
#include "common/outersize.h"
#include "common/twips.h"
#include "info/ledsample.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace mirelo {

namespace {

constexpr int outerWidth = 6255;
constexpr int outerHeight = 4620;
constexpr int tickMs = 333;

// The table, in twips of the client area. Row 5 holds two sentences and rows 4 and 5 share one
// LED cell, so the last two rows are taller.
constexpr int tableLeft = 90;
constexpr int tableTop = 90;
constexpr std::array<int, 6> rowHeights{450, 450, 450, 450, 600, 1170};
constexpr int nameWidth = 2280;
constexpr int ledWidth = 450;
constexpr int descriptionWidth = 3210;
constexpr int sampleSide = 300;
constexpr int textInset = 45;

constexpr int rowTop(std::size_t row)
{
    int top = tableTop;
    for (std::size_t i = 0; i < row; ++i) {
        top += rowHeights[i];
    }
    return top;
}
constexpr int tableBottom = rowTop(6);
constexpr int ledLeft = tableLeft + nameWidth;
constexpr int descriptionLeft = ledLeft + ledWidth;
constexpr int tableRight = descriptionLeft + descriptionWidth;

// The LED cell of a row: rows 4 and 5 share one.
QRect ledCell(std::size_t row)
{
    if (row >= 4) {
        return twipsRect(ledLeft, rowTop(4), ledWidth, rowHeights[4] + rowHeights[5]);
    }
    return twipsRect(ledLeft, rowTop(row), ledWidth, rowHeights[row]);
}

QColor colourOfLevel(int level)
{
    const LevelColour c = levelColour(level);
    return QColor(c.red, c.green, c.blue);
}

const std::array<QString, 6>& modeNames()
{
    // An ideographic space and an ordinary one follow each number; mode 1 writes its number
    // in full width.
    static const std::array<QString, 6> names{
        QStringLiteral("モード0　 all off"),          QStringLiteral("モード１　 off -> on"),
        QStringLiteral("モード2　 on -> off"),        QStringLiteral("モード3　 all on"),
        QStringLiteral("モード4　 off -> on -> off"), QStringLiteral("モード5　 auto mode")};
    return names;
}

const std::array<QString, 6>& modeDescriptions()
{
    static const std::array<QString, 6> texts{
        QStringLiteral("常にオフ"),
        QStringLiteral("オフから徐々にオンを繰り返します。"),
        QStringLiteral("オンから徐々にオフを繰り返します。"),
        QStringLiteral("常にオン"),
        QStringLiteral("オフから徐々にオン、オンから徐々にオフを繰り返します。"),
        QStringLiteral("オフから徐々にオン、オンから徐々にオフを繰り返します。\n"
                       "このモードのみリアルタイムの時間変更ができません。")};
    return texts;
}

QLabel* cellLabel(QWidget* parent, const QString& name, const QString& text, QRect cell)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int inset = twips(textInset);
    label->setGeometry(cell.adjusted(inset, 1, -inset, -1));
    return label;
}

} // namespace

ModeWindow::ModeWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ModeWindow"));
    setWindowTitle(QStringLiteral("LED点滅モードについて"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(9));
    setSizeGripEnabled(false);

    static const std::array<QString, 5> sampleNames{
        QStringLiteral("モード0 の LED 見本 (消灯)"),
        QStringLiteral("モード1 の LED 見本 (徐々に点灯)"),
        QStringLiteral("モード2 の LED 見本 (徐々に消灯)"),
        QStringLiteral("モード3 の LED 見本 (点灯)"),
        QStringLiteral("モード4 と 5 の LED 見本 (徐々に点灯し、徐々に消灯)")};

    // Children are made row by row, so that a screen reader meets each mode's name, sample and
    // description together.
    for (std::size_t row = 0; row < 6; ++row) {
        const int top = rowTop(row);
        modeLabels[row] = cellLabel(this, QStringLiteral("modeLabel%1").arg(row), modeNames()[row],
                                    twipsRect(tableLeft, top, nameWidth, rowHeights[row]));
        if (row < samples.size()) {
            auto* sample = new LedSample(this);
            sample->setObjectName(QStringLiteral("sample%1").arg(row));
            sample->setAccessibleName(sampleNames[row]);
            const QRect cell = ledCell(row);
            const int side = twips(sampleSide);
            sample->setGeometry(QRect(cell.center().x() - side / 2 + 1,
                                      cell.center().y() - side / 2 + 1, side, side));
            samples[row] = sample;
        }
        descriptionLabels[row] =
            cellLabel(this, QStringLiteral("descriptionLabel%1").arg(row), modeDescriptions()[row],
                      twipsRect(descriptionLeft, top, descriptionWidth, rowHeights[row]));
    }
    // The animated samples stay black until the first tick; modes 0 and 3 never change.
    for (LedSample* sample : samples) {
        sample->setFillColor(Qt::black);
    }
    samples[3]->setFillColor(QColor(255, 0, 0));

    closeButton = new QPushButton(QStringLiteral("終了"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(twipsRect(tableRight - 1200, tableBottom + 90, 1200, 360));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &ModeWindow::closeWindow);

    keepOuterSize(this, QSize(outerWidth, outerHeight));

    // Creation: fresh levels (m_animation's initialisers) and the timer running.
    animationTimer = new QTimer(this);
    animationTimer->setObjectName(QStringLiteral("animationTimer"));
    animationTimer->setInterval(tickMs);
    connect(animationTimer, &QTimer::timeout, this, &ModeWindow::advanceAnimation);
    animationTimer->start();
}

ModeWindow::~ModeWindow() = default;

void ModeWindow::advanceAnimation()
{
    m_animation.step();
    samples[1]->setFillColor(colourOfLevel(m_animation.riseLevel));
    samples[2]->setFillColor(colourOfLevel(m_animation.fallLevel));
    samples[4]->setFillColor(colourOfLevel(m_animation.pulseLevel));
}

void ModeWindow::closeWindow()
{
    animationTimer->stop();
    close();
}

void ModeWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(Qt::NoBrush);
    auto drawCell = [&painter](QRect cell) { painter.drawRect(cell.adjusted(0, 0, -1, -1)); };
    for (std::size_t row = 0; row < 6; ++row) {
        const int top = rowTop(row);
        drawCell(twipsRect(tableLeft, top, nameWidth, rowHeights[row]));
        if (row != 5) {
            drawCell(ledCell(row));
        }
        drawCell(twipsRect(descriptionLeft, top, descriptionWidth, rowHeights[row]));
    }
}

void ModeWindow::hideEvent(QHideEvent* event)
{
    // However the window goes away (終了, the close box, Esc), the animation stops with it.
    animationTimer->stop();
    QDialog::hideEvent(event);
}

} // namespace mirelo
