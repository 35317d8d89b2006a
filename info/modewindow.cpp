#include "modewindow.h"

#include "controlsize.h"
#include "fonts.h"
#include "twips.h"
#include "ledsample.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mirelo {

namespace {

constexpr int tickMs = 333;

// The table as it was drawn, in twips of the client area. Row 5 holds two sentences and rows 4
// and 5 share one LED cell, so the last two rows are taller. These are the least each cell
// gets; a larger font makes the cells as large as their texts need.
constexpr int tableLeft = 90;
constexpr int tableTop = 90;
constexpr std::array<int, 6> rowHeights{450, 450, 450, 450, 600, 1170};
constexpr int nameWidth = 2280;
constexpr int ledWidth = 450;
constexpr int descriptionWidth = 3210;
constexpr int sampleSide = 300;
constexpr int textInset = 45;
constexpr int buttonGap = 90;
constexpr QSize buttonSize(1200, 360);
constexpr int rightMargin = 90;
constexpr int bottomMargin = 90;

QColor colourOfLevel(int level)
{
    const LevelColour c = levelColour(level);
    return QColor(c.red, c.green, c.blue);
}

// An ideographic space and an ordinary one follow each number; mode 1 writes its number in
// full width.
constexpr std::array<const char*, 6> modeNames{
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード0　 all off"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード１　 off -> on"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード2　 on -> off"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード3　 all on"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード4　 off -> on -> off"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード5　 auto mode")};

constexpr std::array<const char*, 6> modeDescriptions{
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "常にオフ"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "オフから徐々にオンを繰り返します。"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "オンから徐々にオフを繰り返します。"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "常にオン"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow",
                      "オフから徐々にオン、オンから徐々にオフを繰り返します。"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow",
                      "オフから徐々にオン、オンから徐々にオフを繰り返します。\n"
                      "このモードのみリアルタイムの時間変更ができません。")};

constexpr std::array<const char*, 5> sampleNames{
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード0 の LED 見本 (消灯)"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード1 の LED 見本 (徐々に点灯)"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード2 の LED 見本 (徐々に消灯)"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード3 の LED 見本 (点灯)"),
    QT_TRANSLATE_NOOP("mirelo::ModeWindow", "モード4 と 5 の LED 見本 (徐々に点灯し、徐々に消灯)")};

QLabel* cellLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(twips(textInset), 0, twips(textInset), 0);
    return label;
}

// The height a wrapped text needs at a width, margins included.
int wrappedHeight(const QLabel* label, int width)
{
    const QMargins m = label->contentsMargins();
    return label->fontMetrics()
               .boundingRect(QRect(0, 0, width - m.left() - m.right(), 100000), Qt::TextWordWrap,
                             label->text())
               .height() +
           m.top() + m.bottom() + 2;
}

} // namespace

ModeWindow::ModeWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ModeWindow"));
    setWindowTitle(tr("LED点滅モードについて"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(9));
    setSizeGripEnabled(false);

    // Children are made row by row, so that a screen reader meets each mode's name, sample and
    // description together.
    m_table = new QGridLayout;
    m_table->setSpacing(0);
    for (std::size_t row = 0; row < 6; ++row) {
        const int gridRow = static_cast<int>(row);
        m_modeLabels[row] =
            cellLabel(this, QStringLiteral("modeLabel%1").arg(row), tr(modeNames[row]));
        // A name on one line: its column is as wide as the longest.
        m_modeLabels[row]->setWordWrap(false);
        m_table->addWidget(m_modeLabels[row], gridRow, 0);
        if (row < samples.size()) {
            auto* sample = new LedSample(this);
            sample->setObjectName(QStringLiteral("sample%1").arg(row));
            sample->setAccessibleName(tr(sampleNames[row]));
            sample->setFixedSize(twips(sampleSide), twips(sampleSide));
            samples[row] = sample;
            // Modes 4 and 5 share one cell.
            m_table->addWidget(sample, gridRow, 1, row == 4 ? 2 : 1, 1, Qt::AlignCenter);
        }
        descriptionLabels[row] = cellLabel(this, QStringLiteral("descriptionLabel%1").arg(row),
                                           tr(modeDescriptions[row]));
        m_table->addWidget(descriptionLabels[row], gridRow, 2);
    }
    // The animated samples stay black until the first tick; modes 0 and 3 never change.
    for (LedSample* sample : samples) {
        sample->setFillColor(Qt::black);
    }
    samples[3]->setFillColor(QColor(255, 0, 0));

    m_closeButton = new QPushButton(tr("終了"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &ModeWindow::closeWindow);

    // The names on one line each, the descriptions in their drawn width; the rows as tall as
    // they were drawn, or as the lines their texts take.
    int nameColumn = twips(nameWidth);
    const int descriptionColumn = twips(descriptionWidth);
    for (const QLabel* name : m_modeLabels) {
        nameColumn = std::max(nameColumn, labelNeed(name).width());
    }
    m_table->setColumnMinimumWidth(0, nameColumn);
    m_table->setColumnMinimumWidth(1, std::max(twips(ledWidth), samples[0]->width() + 4));
    m_table->setColumnMinimumWidth(2, descriptionColumn);
    for (std::size_t row = 0; row < 6; ++row) {
        const int height =
            std::max({twips(rowHeights[row]), wrappedHeight(m_modeLabels[row], nameColumn),
                      wrappedHeight(descriptionLabels[row], descriptionColumn)});
        m_modeLabels[row]->setFixedSize(nameColumn, height);
        descriptionLabels[row]->setFixedSize(descriptionColumn, height);
        m_table->setRowMinimumHeight(static_cast<int>(row), height);
    }
    fixToDesign(m_closeButton, buttonSize, textNeed(m_closeButton));

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(twips(tableLeft), twips(tableTop), twips(rightMargin),
                              twips(bottomMargin));
    whole->setSpacing(twips(buttonGap));
    whole->addLayout(m_table);
    whole->addWidget(m_closeButton, 0, Qt::AlignRight);
    // As large as it was drawn, larger only when a text needs it.
    whole->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();

    // Creation: fresh levels (m_animation's initialisers) and the timer running.
    m_animationTimer = new QTimer(this);
    m_animationTimer->setObjectName(QStringLiteral("animationTimer"));
    m_animationTimer->setInterval(tickMs);
    connect(m_animationTimer, &QTimer::timeout, this, &ModeWindow::advanceAnimation);
    m_animationTimer->start();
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
    m_animationTimer->stop();
    close();
}

void ModeWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(Qt::NoBrush);
    // The pen draws on the edge: the lines stay inside their cells.
    auto drawCell = [&painter](QRect cell) { painter.drawRect(cell.adjusted(0, 0, -1, -1)); };
    for (int row = 0; row < 6; ++row) {
        drawCell(m_table->cellRect(row, 0));
        if (row < 4) {
            drawCell(m_table->cellRect(row, 1));
        } else if (row == 4) {
            drawCell(m_table->cellRect(4, 1).united(m_table->cellRect(5, 1)));
        }
        drawCell(m_table->cellRect(row, 2));
    }
}

void ModeWindow::hideEvent(QHideEvent* event)
{
    // However the window goes away (終了, the close box, Esc), the animation stops with it.
    m_animationTimer->stop();
    QDialog::hideEvent(event);
}

} // namespace mirelo
