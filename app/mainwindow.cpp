#include "mainwindow.h"

#include "statusbar.h"
#include "borderlabel.h"
#include "busygate.h"
#include "controlsize.h"
#include "fixedsizelabel.h"
#include "fonts.h"
#include "icons.h"
#include "twips.h"
#include "pattern.h"
#include "patterngridview.h"
#include "timelegend.h"
#include "onscreen.h"
#include "examplepatterns.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>

namespace mirelo {

namespace {

// The window's drawn size (frame included) and place, in twips.
constexpr int outerLeft = 500;
constexpr int outerTop = 500;
constexpr int outerWidth = 10000;
constexpr int outerHeight = 7500;

// The arrangement as it was drawn, in twips: margins of the framed client area, the gaps between
// the controls, and the size each control has at least.
constexpr int marginLeft = 90;
constexpr int marginTop = 180;
constexpr int marginRight = 135;
constexpr int marginBottom = 90;
constexpr int pictureIndent = 225; // the first picture button from the left margin
constexpr int pictureGap = 120;    // between the two buttons of a pair
constexpr int pairGap = 390;       // between the file pair and the kit pair, and the note
constexpr QSize pictureSize(1050, 780);
constexpr QSize noteSize(4200, 735);
constexpr int noteLines = 3;
constexpr int legendTopGap = 0;      // the legend begins where the picture buttons end
constexpr int legendGap = 210;       // between the grid and the legend
constexpr int legendRightInset = 45; // the legend ends a little left of the note
constexpr int legendLeastWidth = 1800; // what it keeps in sight on the narrowest screens
constexpr int toolsTopGap = 165;     // the copy buttons below the picture buttons
constexpr int copyGap = 30;
constexpr QSize copySize(2670, 330);
constexpr QSize copyBackSize(2715, 330);
constexpr int modeRowGap = 165;
constexpr int timeRowGap = 60;
constexpr int gridGap = 30;
constexpr int ledColumnGap = 15;
constexpr int captionWidth = 495; // "Mode" and "Time", left of the first LED's controls
constexpr QSize modeListSize(1335, 300);
constexpr QSize runSize(555, 330);
constexpr QSize timeBoxSize(465, 285);
constexpr int runToBoxGap = 30;
constexpr int timeRightInset = 45; // the time box ends a little left of its LED's column
constexpr int gridIndent = 45;     // the grid begins a little right of the captions
constexpr int gridBottomGap = 90;  // the grid ends a little above the legend
constexpr QSize captionSize(510, 240);

// The widest text a time box takes: three characters, a sign and two digits.
const QString widestTime = QStringLiteral("+88");

// Where a picture button's picture comes from, for drawing it anew for another palette.
constexpr char pictureProperty[] = "mireloPicture";

QToolButton* pictureButton(QWidget* parent, const char* name, const QString& text,
                           const QString& toolTip, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAccessibleDescription(toolTip);
    button->setProperty(pictureProperty, icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Like the window's other buttons it takes the focus when clicked, so that the focus can go
    // back to it once the command it started is over.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The platform's keys for a standard command. Some platforms have none for one (Save As
// outside GNOME and macOS): the common key then, so that the menu shows the same everywhere.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, QKeyCombination fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) {
        keys.append(QKeySequence(fallback));
    }
    return keys;
}

} // namespace

MainWindow::MainWindow(BusyGate& gate, QWidget* parent)
    : QMainWindow(parent)
    , m_gate(gate)
{
    ensureIconResources();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/mirelo.png")));

    setAutoFillBackground(true);
    // A pattern file dropped from a file manager opens as Open would.
    setAcceptDrops(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("mainWindowClient"));
    setCentralWidget(client);
    buildControls(client);
    buildMenus();
    connectRequests();
    applyPalette();

    m_statusPanels = new StatusBar(this);
    setStatusBar(m_statusPanels);

    applySizes();
    resize(defaultSize());
    move(twips(outerLeft), twips(outerTop));

    connect(&m_gate, &BusyGate::busyChanged, this, [this](bool busy) {
        if (busy) {
            // Disabling the control that has the focus sends the focus elsewhere: remember
            // where it was, to give it back when the command is over.
            m_focusBeforeBusy = focusWidget();
        }
        setCommandsEnabled(!busy);
        updateHistoryActions();
        if (!busy) {
            if (m_focusBeforeBusy && m_focusBeforeBusy->isEnabled() &&
                m_focusBeforeBusy->isVisible()) {
                m_focusBeforeBusy->setFocus(Qt::OtherFocusReason);
            }
            m_focusBeforeBusy = nullptr;
        }
        // The command that held the gate lets it go as the last thing it does.
        if (!busy && m_closeWhenIdle) {
            close();
        }
    });
}

MainWindow::~MainWindow() = default;

QSize MainWindow::defaultSize() const
{
    // The drawn outer size, less the window's frame (none is known before the window is shown);
    // never less than the controls and the whole legend need.
    const QSize frame = frameGeometry().size() - geometry().size();
    return QSize(twips(outerWidth), twips(outerHeight)).expandedTo(sizeHint() + frame) - frame;
}

QRect MainWindow::defaultOuterPlace()
{
    return twipsRect(outerLeft, outerTop, outerWidth, outerHeight);
}

void MainWindow::buildControls(QWidget* client)
{
    // The frame around the client area holds every control.
    m_clientFrame = new BorderLabel(client);
    m_clientFrame->setObjectName(QStringLiteral("clientFrame"));
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(m_clientFrame);

    m_openButton = pictureButton(m_clientFrame, "openButton", tr("開く"), tr("開く"),
                               QStringLiteral(":/icons/open.png"));
    m_saveButton = pictureButton(m_clientFrame, "saveButton", tr("保存"), tr("名前を付けて保存"),
                               QStringLiteral(":/icons/save.png"));
    m_readButton = pictureButton(m_clientFrame, "readButton", tr("読出し"), tr("データの読出し"),
                               QStringLiteral(":/icons/read.png"));
    m_writeButton = pictureButton(m_clientFrame, "writeButton", tr("書込み"), tr("データの書込み"),
                                QStringLiteral(":/icons/write.png"));
    // Keys of their own, clear of every standard one (Ctrl+R is Refresh or Replace on some
    // desktops, Ctrl+W closes).
    m_readButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    m_writeButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));

    m_instructionsLabel = new FixedSizeLabel(m_clientFrame);
    m_instructionsLabel->setObjectName(QStringLiteral("instructionsLabel"));
    m_instructionsLabel->setText(
        tr("下表のデータを変更し、マイコンに書きこむと、各LEDの点滅タイミングや点滅方法を変更する"
           "ことができます。変更は、セルを選択して数値を入力してください。"));
    m_instructionsLabel->setWordWrap(true);
    m_instructionsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The column tools stand in a strip of their own above the grid: the copy buttons, the
    // row captions, and each LED's mode list, "実行" and time box.
    m_columnTools = new QWidget(m_clientFrame);
    m_columnTools->setObjectName(QStringLiteral("columnTools"));
    m_columnTools->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_copyLed1To2Button = new QPushButton(tr("コピー　：　LED1 -≫ LED2"), m_columnTools);
    m_copyLed1To2Button->setObjectName(QStringLiteral("copyLed1To2Button"));
    m_copyLed2To1Button = new QPushButton(tr("コピー　：　LED1 ≪- LED2"), m_columnTools);
    m_copyLed2To1Button->setObjectName(QStringLiteral("copyLed2To1Button"));

    const QFont bold = proportionalFont(9, true);
    m_rowCaptions[0] = new QLabel(tr("Mode"), m_columnTools);
    m_rowCaptions[1] = new QLabel(tr("Time"), m_columnTools);
    for (int i = 0; i < 2; ++i) {
        m_rowCaptions[i]->setObjectName(QStringLiteral("rowCaption%1").arg(i));
        m_rowCaptions[i]->setFont(bold);
        m_rowCaptions[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    for (std::size_t i = 0; i < patternLedCount; ++i) {
        const int led = static_cast<int>(i) + 1;

        auto* combo = new QComboBox(m_columnTools);
        combo->setObjectName(QStringLiteral("modeList%1").arg(led));
        combo->setEditable(false);
        // Wide enough for every entry, whichever is chosen.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setToolTip(tr("LED%1のモードを設定値で全て埋めます。").arg(led));
        combo->setAccessibleName(tr("LED%1 モード").arg(led));
        // The entries come later, from the editor's commands: the list widens for them then
        // (setModeEntries).
        m_modeLists[i] = combo;

        auto* run = new QPushButton(tr("実行"), m_columnTools);
        run->setObjectName(QStringLiteral("timeFillButton%1").arg(led));
        run->setAccessibleName(tr("LED%1 時間 実行").arg(led));
        m_timeFillButtons[i] = run;

        auto* time = new QLineEdit(m_columnTools);
        time->setObjectName(QStringLiteral("timeBox%1").arg(led));
        time->setMaxLength(3);
        time->setAlignment(Qt::AlignCenter);
        time->setToolTip(
            tr("LED%1の時間データを設定値で全て埋めます。+/-記号が使用できます。").arg(led));
        time->setAccessibleName(tr("LED%1 時間").arg(led));
        m_timeBoxes[i] = time;
    }

    m_patternGrid = new PatternGridView(m_clientFrame);
    // The grid takes whatever room the window has beyond what the controls need: more steps in
    // sight in a taller window.
    m_patternGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_patternGrid, &PatternGridView::columnsLaidOut, this, &MainWindow::applySizes);

    m_timeLegend = new TimeLegend(m_clientFrame);

    // Top: the four picture buttons in two pairs, the note at the right.
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addSpacing(twips(pictureIndent));
    top->addWidget(m_openButton);
    top->addSpacing(twips(pictureGap));
    top->addWidget(m_saveButton);
    top->addSpacing(twips(pairGap));
    top->addWidget(m_readButton);
    top->addSpacing(twips(pictureGap));
    top->addWidget(m_writeButton);
    top->addSpacing(twips(pairGap));
    top->addStretch(1);
    top->addWidget(m_instructionsLabel, 0, Qt::AlignTop);

    // Left: the column tools above the grid, each LED's above its two columns wherever the
    // grid's columns are (placeColumnTools), and the grid below them.
    m_tools = new QVBoxLayout;
    m_tools->setSpacing(0);
    m_tools->addWidget(m_columnTools);
    auto* grid = new QHBoxLayout;
    grid->setContentsMargins(twips(gridIndent), 0, 0, twips(gridBottomGap));
    grid->addWidget(m_patternGrid);
    m_tools->addLayout(grid, 1);
    // The tools follow the grid's columns as the grid widens, scrolls or lays its columns out.
    m_columnTools->installEventFilter(this);
    m_patternGrid->installEventFilter(this);
    m_patternGrid->viewport()->installEventFilter(this);
    connect(m_patternGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
            &MainWindow::placeColumnTools);
    connect(m_patternGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &MainWindow::placeColumnTools);

    // Below the top row: the tools and the grid, and the legend at the right.
    auto* body = new QHBoxLayout;
    body->setSpacing(twips(legendGap));
    body->addLayout(m_tools, 1);
    // On a screen too short for the whole legend (a small laptop's at 150 %) the window may
    // be less tall than the legend, which then scrolls; anywhere else it shows whole.
    auto* legendHolder = new QWidget;
    legendHolder->setObjectName(QStringLiteral("timeLegendHolder"));
    auto* legend = new QVBoxLayout(legendHolder);
    legend->setContentsMargins(0, twips(legendTopGap), twips(legendRightInset), 0);
    legend->addWidget(m_timeLegend);
    legend->addStretch(1);
    m_legendArea = new QScrollArea(m_clientFrame);
    m_legendArea->setObjectName(QStringLiteral("timeLegendArea"));
    m_legendArea->setFrameShape(QFrame::NoFrame);
    // Nothing in it takes keys: Tab passes it by.
    m_legendArea->setFocusPolicy(Qt::NoFocus);
    m_legendArea->setWidgetResizable(true);
    m_legendArea->setWidget(legendHolder);
    // The window's grey shows through.
    m_legendArea->viewport()->setAutoFillBackground(false);
    legendHolder->setAutoFillBackground(false);
    m_legendArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(m_legendArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &MainWindow::fitLegendWidth);
    body->addWidget(m_legendArea);

    auto* whole = new QVBoxLayout(m_clientFrame);
    whole->setContentsMargins(twips(marginLeft), twips(marginTop), twips(marginRight),
                              twips(marginBottom));
    whole->setSpacing(0);
    whole->addLayout(top);
    whole->addLayout(body, 1);
}

void MainWindow::applySizes()
{
    for (QToolButton* b : {m_openButton, m_saveButton, m_readButton, m_writeButton}) {
        fixToDesign(b, pictureSize, pictureNeed(b));
    }
    fixToDesign(m_copyLed1To2Button, copySize, textNeed(m_copyLed1To2Button));
    fixToDesign(m_copyLed2To1Button, copyBackSize, textNeed(m_copyLed2To1Button));

    // The note as it was drawn, three lines beside the picture buttons: at least its drawn
    // width, wider when its text needs more for three lines. Each width tried lays the whole
    // text out anew, so the size is found once for a font (at its size on the screen) and a
    // text, not at every call.
    const QFontMetrics noteMetrics = m_instructionsLabel->fontMetrics();
    const QFont noteFont = m_instructionsLabel->font();
    const QString noteText = m_instructionsLabel->text();
    if (!m_noteSize.isValid() || noteFont != m_noteFont || noteText != m_noteText ||
        noteMetrics.height() != m_noteFontHeight) {
        const auto noteSizeAt = [&](int width) {
            return noteMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, noteText)
                .size();
        };
        const int lineHeight = noteSizeAt(100000).height();
        const int oneLine = noteMetrics.horizontalAdvance(noteText);
        int noteWidth = twips(noteSize.width());
        QSize atWidth = noteSizeAt(noteWidth);
        while (atWidth.height() > noteLines * lineHeight && noteWidth < oneLine) {
            noteWidth += 2;
            atWidth = noteSizeAt(noteWidth);
        }
        m_noteFont = noteFont;
        m_noteText = noteText;
        m_noteFontHeight = noteMetrics.height();
        m_noteSize = QSize(noteWidth, std::max(twips(noteSize.height()), atWidth.height()));
    }
    m_instructionsLabel->setFixedSize(m_noteSize);

    // Each LED's tools stand above its two grid columns, and the captions above the step
    // numbers: one least column width for all four LEDs, the widest that any of them needs.
    int ledWidth = twips(modeListSize.width() + ledColumnGap);
    int rowHeights[2] = {twips(modeListSize.height()), twips(runSize.height())};
    for (std::size_t i = 0; i < patternLedCount; ++i) {
        const int led = static_cast<int>(i) + 1;
        const QSize list = atLeast(QSize(twips(modeListSize.width()), twips(modeListSize.height())),
                                   choiceNeed(m_modeLists[i]));
        const QSize run = atLeast(QSize(twips(runSize.width()), twips(runSize.height())),
                                  textNeed(m_timeFillButtons[i]));
        const QSize box = atLeast(QSize(twips(timeBoxSize.width()), twips(timeBoxSize.height())),
                                  entryNeed(m_timeBoxes[i], widestTime));
        m_modeLists[i]->setFixedSize(list);
        m_timeFillButtons[i]->setFixedSize(run);
        m_timeBoxes[i]->setFixedSize(box);
        ledWidth = std::max({ledWidth, list.width() + twips(ledColumnGap),
                             run.width() + twips(runToBoxGap) + box.width() + twips(timeRightInset),
                             m_patternGrid->naturalLedWidth(led)});
        rowHeights[0] = std::max(rowHeights[0], list.height());
        rowHeights[1] = std::max({rowHeights[1], run.height(), box.height()});
    }
    // Each copy button over its two LEDs, LED1 -> LED2 over LEDs 1 and 2, the other from LED3
    // on, with their gap between them.
    ledWidth = std::max(ledWidth, (m_copyLed1To2Button->width() + twips(copyGap) + 1) / 2);
    int captionColumn = twips(captionWidth);
    for (QLabel* caption : m_rowCaptions) {
        const QSize size = atLeast(QSize(twips(captionSize.width()), twips(captionSize.height())),
                                   labelNeed(caption));
        caption->setFixedSize(size);
        captionColumn = std::max(captionColumn, size.width());
    }
    captionColumn = std::max(captionColumn, twips(gridIndent) + m_patternGrid->frameWidth() +
                                                m_patternGrid->naturalHeadingWidth());
    m_toolRowHeights = {rowHeights[0], rowHeights[1]};
    const int copyHeight =
        std::max(m_copyLed1To2Button->height(), m_copyLed2To1Button->height());
    m_columnTools->setMinimumWidth(
        std::max(captionColumn + patternLedCount * ledWidth,
                 captionColumn + 2 * ledWidth + m_copyLed2To1Button->width()));
    m_columnTools->setFixedHeight(twips(toolsTopGap) + copyHeight + twips(modeRowGap) +
                                  rowHeights[0] + twips(timeRowGap) + rowHeights[1] +
                                  twips(gridGap));
    m_patternGrid->alignColumns(captionColumn - twips(gridIndent) - m_patternGrid->frameWidth(),
                              ledWidth);
    placeColumnTools();

    // The legend's room: its whole width, and its whole height unless the window is shorter.
    fitLegendWidth();
}

void MainWindow::placeColumnTools()
{
    // Where the grid's columns stand, in the strip's own coordinates.
    const QPoint origin = m_columnTools->mapTo(m_clientFrame, QPoint());
    const auto columnLeft = [this, &origin](int column) {
        return m_patternGrid->viewport()
                   ->mapTo(m_clientFrame,
                           QPoint(m_patternGrid->columnViewportPosition(column), 0))
                   .x() -
               origin.x();
    };
    const int copyTop = twips(toolsTopGap);
    const int copyHeight =
        std::max(m_copyLed1To2Button->height(), m_copyLed2To1Button->height());
    const int modeTop = copyTop + copyHeight + twips(modeRowGap);
    const int timeTop = modeTop + m_toolRowHeights[0] + twips(timeRowGap);
    const auto centredIn = [](int top, int height, const QWidget* w) {
        return top + (height - w->height()) / 2;
    };

    const int firstLed = columnLeft(0);
    m_copyLed1To2Button->move(firstLed, copyTop);
    m_copyLed2To1Button->move(
        std::max(columnLeft(4), m_copyLed1To2Button->geometry().right() + 1 + twips(copyGap)),
        copyTop);
    for (QLabel* caption : m_rowCaptions) {
        caption->move(0, caption == m_rowCaptions[0]
                             ? centredIn(modeTop, m_toolRowHeights[0], caption)
                             : centredIn(timeTop, m_toolRowHeights[1], caption));
    }
    for (std::size_t i = 0; i < patternLedCount; ++i) {
        const int modeColumn = static_cast<int>(2 * i);
        const int timeRight = columnLeft(modeColumn + 1) +
                              m_patternGrid->columnWidth(modeColumn + 1) - twips(timeRightInset);
        m_modeLists[i]->move(columnLeft(modeColumn),
                             centredIn(modeTop, m_toolRowHeights[0], m_modeLists[i]));
        QLineEdit* box = m_timeBoxes[i];
        box->move(timeRight - box->width(), centredIn(timeTop, m_toolRowHeights[1], box));
        QPushButton* run = m_timeFillButtons[i];
        run->move(box->x() - twips(runToBoxGap) - run->width(),
                  centredIn(timeTop, m_toolRowHeights[1], run));
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        (watched == m_columnTools || watched == m_patternGrid ||
         watched == m_patternGrid->viewport())) {
        placeColumnTools();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::buildMenus()
{
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto menu = [this](const char* name, const QString& title) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    m_fileMenu = menu("fileMenu", tr("ファイル(&F)"));
    m_openAction = action(m_fileMenu, "openAction", tr("開く(&O)..."));
    m_openAction->setShortcuts(standardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
    m_examplesMenu = m_fileMenu->addMenu(tr("サンプルを開く(&E)"));
    m_examplesMenu->setObjectName(QStringLiteral("examplesMenu"));
    for (const ExamplePattern& example : examplePatterns()) {
        QAction* a =
            m_examplesMenu->addAction(QCoreApplication::translate(exampleContext, example.name));
        a->setObjectName(
            QStringLiteral("exampleAction_%1")
                .arg(QString::fromUtf8(example.fileName).section(QLatin1Char('.'), 0, 0)));
        a->setStatusTip(QCoreApplication::translate(exampleContext, example.description));
        m_exampleActions.push_back(a);
    }
    m_recentMenu = m_fileMenu->addMenu(tr("最近使ったファイル(&R)"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    m_clearRecentAction = new QAction(tr("一覧を消去(&C)"), this);
    m_clearRecentAction->setObjectName(QStringLiteral("clearRecentAction"));
    m_recentMenu->menuAction()->setEnabled(false);
    m_fileMenu->addSeparator();
    m_saveAction = action(m_fileMenu, "saveAction", tr("上書き保存(&S)"));
    m_saveAction->setShortcuts(standardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S));
    m_saveAsAction = action(m_fileMenu, "saveAsAction", tr("名前を付けて保存(&A)..."));
    m_saveAsAction->setShortcuts(
        standardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_fileMenu->addSeparator();
    m_exitAction = action(m_fileMenu, "exitAction", tr("終了(&X)"));

    // Undo and redo come first, once there is a history (useHistory()).
    m_editMenu = menu("editMenu", tr("編集(&E)"));
    buildGridCommands();
    m_editMenu->addSeparator();
    m_generateAction = action(m_editMenu, "generateAction", tr("パターン生成(&G)..."));

    m_viewMenu = menu("viewMenu", tr("表示(&V)"));
    m_statusBarAction = action(m_viewMenu, "statusBarAction", tr("ｽﾃｰﾀｽ ﾊﾞｰ(&B)"));
    m_statusBarAction->setCheckable(true);
    m_statusBarAction->setChecked(true);
    m_viewMenu->addSeparator();
    m_previewAction = action(m_viewMenu, "previewAction", tr("プレビュー(&P)"));
    m_previewAction->setShortcut(QKeySequence(Qt::Key_F5));
    m_viewMenu->addSeparator();
    m_languageMenu = m_viewMenu->addMenu(tr("言語(&L)"));
    m_languageMenu->setObjectName(QStringLiteral("languageMenu"));
    // Each language by its own name, untranslated, so that whoever cannot read the window's
    // present language still finds theirs.
    m_japaneseAction = action(m_languageMenu, "japaneseAction", QStringLiteral("日本語"));
    m_englishAction = action(m_languageMenu, "englishAction", QStringLiteral("English"));
    m_languageMenu->addSeparator();
    m_systemLanguageAction = action(m_languageMenu, "systemLanguageAction", tr("システムに合わせる"));
    auto* languages = new QActionGroup(this);
    for (QAction* a : {m_japaneseAction, m_englishAction, m_systemLanguageAction}) {
        a->setCheckable(true);
        languages->addAction(a);
    }

    m_toolsMenu = menu("toolsMenu", tr("ツール(&T)"));
    m_clearBufferAction = action(m_toolsMenu, "clearBufferAction", tr("バッファクリア(&C)"));
    m_toolsMenu->addSeparator();
    m_restoreDefaultAction =
        action(m_toolsMenu, "restoreDefaultAction", tr("点滅データをデフォルトに戻す(&D)"));
    m_verifyAfterWriteAction = action(m_toolsMenu, "verifyAfterWriteAction", tr("書込み後に照合(&V)"));
    m_verifyAfterWriteAction->setCheckable(true);
    m_toolsMenu->addSeparator();
    m_portCheckAction = action(m_toolsMenu, "portCheckAction", tr("通信確認(&O)..."));
    m_batchWriteAction = action(m_toolsMenu, "batchWriteAction", tr("すべてのキットに書込み(&K)..."));

    m_helpMenu = menu("helpMenu", tr("ヘルプ(&H)"));
    m_modeWindowAction = action(m_helpMenu, "modeWindowAction", tr("LEDモードについて"));
    m_helpMenu->addSeparator();
    m_helpAction = action(m_helpMenu, "helpAction", tr("ヘルプ(&H)"));
    m_aboutAction = action(m_helpMenu, "aboutAction", tr("バージョン情報(&A)"));

    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_statusBarAction, &QAction::toggled, this,
            [this](bool checked) { m_statusPanels->setVisible(checked); });
}

void MainWindow::buildGridCommands()
{
    const auto command = [this](const char* name, const QString& text,
                                const QList<QKeySequence>& keys) {
        QAction* a = m_editMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false);
        return a;
    };
    // A separator in the Edit menu, and one for the grid's context menu.
    const auto separator = [this] {
        m_editMenu->addSeparator();
        auto* a = new QAction(this);
        a->setSeparator(true);
        return a;
    };
    m_editMenu->addSeparator();
    m_cutAction =
        command("cutAction", tr("切り取り(&T)"), QKeySequence::keyBindings(QKeySequence::Cut));
    m_copyAction =
        command("copyAction", tr("コピー(&C)"), QKeySequence::keyBindings(QKeySequence::Copy));
    m_pasteAction =
        command("pasteAction", tr("貼り付け(&P)"), QKeySequence::keyBindings(QKeySequence::Paste));
    m_deleteAction =
        command("deleteAction", tr("削除(&D)"), QKeySequence::keyBindings(QKeySequence::Delete));
    QAction* selectGap = separator();
    m_selectAllAction = command("selectAllAction", tr("すべて選択(&A)"),
                              QKeySequence::keyBindings(QKeySequence::SelectAll));
    QAction* stepsGap = separator();
    // Keys no platform gives a meaning of its own, the same on Japanese and US keyboards, and
    // after the items' access keys.
    m_insertStepsAction = command("insertStepsAction", tr("ステップを挿入(&I)"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)});
    m_removeStepsAction = command("removeStepsAction", tr("ステップを削除(&L)"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});

    // The same items as the grid's context menu; on the grid their keys work.
    m_patternGrid->addActions({m_cutAction, m_copyAction, m_pasteAction, m_deleteAction, selectGap,
                             m_selectAllAction, stepsGap, m_insertStepsAction, m_removeStepsAction});
    m_patternGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MainWindow::useHistory(const QUndoStack& history)
{
    if (m_undoAction) {
        return;
    }
    // Qt's own actions for a stack: enabled while there is a step to take, and taking it.
    m_undoAction = history.createUndoAction(this, tr("元に戻す(&U)"));
    m_undoAction->setObjectName(QStringLiteral("undoAction"));
    m_undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redoAction = history.createRedoAction(this, tr("やり直し(&R)"));
    m_redoAction->setObjectName(QStringLiteral("redoAction"));
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    QAction* first = m_editMenu->actions().value(0);
    m_editMenu->insertActions(first, {m_undoAction, m_redoAction});
    m_history = &history;
    // Connected after the actions' own connections: the gate has the last word.
    connect(&history, &QUndoStack::canUndoChanged, this, &MainWindow::updateHistoryActions);
    connect(&history, &QUndoStack::canRedoChanged, this, &MainWindow::updateHistoryActions);
    updateHistoryActions();
}

void MainWindow::updateHistoryActions()
{
    if (!m_history) {
        return;
    }
    m_undoAction->setEnabled(!m_gate.isBusy() && m_history->canUndo());
    m_redoAction->setEnabled(!m_gate.isBusy() && m_history->canRedo());
}

QList<QAction*> MainWindow::historyActions() const
{
    QList<QAction*> actions;
    for (QAction* a : {m_undoAction, m_redoAction}) {
        if (a) {
            actions.append(a);
        }
    }
    return actions;
}

void MainWindow::connectRequests()
{
    connect(m_openButton, &QToolButton::clicked, this, &MainWindow::openRequested);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openRequested);
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveRequested);
    connect(m_saveButton, &QToolButton::clicked, this, &MainWindow::saveAsRequested);
    connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveAsRequested);
    for (std::size_t i = 0; i < m_exampleActions.size(); ++i) {
        connect(m_exampleActions[i], &QAction::triggered, this,
                [this, i] { emit exampleRequested(static_cast<int>(i)); });
    }
    connect(m_clearRecentAction, &QAction::triggered, this, &MainWindow::clearRecentFilesRequested);

    connect(m_readButton, &QToolButton::clicked, this, &MainWindow::readRequested);
    connect(m_writeButton, &QToolButton::clicked, this, &MainWindow::writeRequested);
    connect(m_restoreDefaultAction, &QAction::triggered, this, &MainWindow::restoreDefaultRequested);
    connect(m_portCheckAction, &QAction::triggered, this, &MainWindow::portCheckRequested);
    connect(m_batchWriteAction, &QAction::triggered, this, &MainWindow::batchWriteRequested);
    // The user's own turning of it; setVerifiesAfterWrite() is not.
    connect(m_verifyAfterWriteAction, &QAction::triggered, this,
            &MainWindow::verifyAfterWriteChanged);

    for (std::size_t i = 0; i < patternLedCount; ++i) {
        const int led = static_cast<int>(i) + 1;
        // `activated` is the user's choice only; the lists' own index changes are not.
        connect(m_modeLists[i], &QComboBox::activated, this,
                [this, led](int entry) { emit modeChosen(led, entry); });
        connect(m_timeBoxes[i], &QLineEdit::textChanged, this,
                [this, led] { emit timeTextChanged(led); });
        const auto fill = [this, i, led] { emit timeFillRequested(led, m_timeBoxes[i]->text()); };
        connect(m_timeBoxes[i], &QLineEdit::returnPressed, this, fill);
        connect(m_timeFillButtons[i], &QPushButton::clicked, this, fill);
    }
    connect(m_copyLed1To2Button, &QPushButton::clicked, this,
            [this] { emit ledCopyRequested(1, 2); });
    connect(m_copyLed2To1Button, &QPushButton::clicked, this,
            [this] { emit ledCopyRequested(2, 1); });
    connect(m_clearBufferAction, &QAction::triggered, this, &MainWindow::clearBufferRequested);

    for (const auto& [action, command] : editActions()) {
        connect(action, &QAction::triggered, this,
                [this, command = command] { emit editRequested(command); });
    }

    connect(m_previewAction, &QAction::triggered, this, &MainWindow::previewRequested);
    const std::pair<QAction*, LanguageChoice> languages[] = {
        {m_japaneseAction, LanguageChoice::Japanese},
        {m_englishAction, LanguageChoice::English},
        {m_systemLanguageAction, LanguageChoice::System},
    };
    for (const auto& [action, choice] : languages) {
        connect(action, &QAction::triggered, this,
                [this, choice = choice] { emit languageChosen(choice); });
    }
    connect(m_modeWindowAction, &QAction::triggered, this, &MainWindow::modeWindowRequested);
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::helpRequested);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::aboutRequested);
}

std::vector<std::pair<QAction*, MainWindow::EditCommand>> MainWindow::editActions() const
{
    return {{m_cutAction, EditCommand::Cut},
            {m_copyAction, EditCommand::Copy},
            {m_pasteAction, EditCommand::Paste},
            {m_deleteAction, EditCommand::Delete},
            {m_selectAllAction, EditCommand::SelectAll},
            {m_insertStepsAction, EditCommand::InsertSteps},
            {m_removeStepsAction, EditCommand::RemoveSteps},
            {m_generateAction, EditCommand::Generate}};
}

void MainWindow::setEditCommandEnabled(EditCommand command, bool enabled)
{
    for (const auto& [action, its] : editActions()) {
        if (its == command) {
            action->setEnabled(enabled);
        }
    }
}

void MainWindow::showGrid(GridModel* grid)
{
    m_patternGrid->setGridModel(grid);
}

GridTableModel* MainWindow::gridCells() const
{
    return m_patternGrid->tableModel();
}

void MainWindow::focusGrid()
{
    raise();
    activateWindow();
    m_patternGrid->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showProgress(int done, int total)
{
    m_statusPanels->showProgress(done, total);
}

void MainWindow::hideProgress()
{
    m_statusPanels->hideProgress();
}

void MainWindow::setModeEntries(const QStringList& entries)
{
    for (QComboBox* list : m_modeLists) {
        list->clear();
        list->addItems(entries);
        list->setCurrentIndex(0);
    }
    // Once for the four lists, not once for each.
    applySizes();
}

void MainWindow::clearTimeBox(int led)
{
    if (led >= 1 && led <= patternLedCount) {
        m_timeBoxes[static_cast<std::size_t>(led - 1)]->clear();
    }
}

bool MainWindow::verifiesAfterWrite() const
{
    return m_verifyAfterWriteAction->isChecked();
}

void MainWindow::setVerifiesAfterWrite(bool verify)
{
    m_verifyAfterWriteAction->setChecked(verify);
}

void MainWindow::setLanguageChoice(LanguageChoice choice)
{
    m_japaneseAction->setChecked(choice == LanguageChoice::Japanese);
    m_englishAction->setChecked(choice == LanguageChoice::English);
    m_systemLanguageAction->setChecked(choice == LanguageChoice::System);
}

void MainWindow::setStatusText(StatusPanel panel, const QString& text)
{
    m_statusPanels->setPanelText(panel, text);
}

QString MainWindow::statusText(StatusPanel panel) const
{
    return m_statusPanels->panelText(panel);
}

void MainWindow::setRecentFiles(const QStringList& fileNames)
{
    // The items are made anew each time: the list changes seldom and has eight at most.
    for (QAction* old : m_recentMenu->actions()) {
        m_recentMenu->removeAction(old);
        if (old != m_clearRecentAction) {
            old->deleteLater();
        }
    }
    int n = 0;
    for (const QString& fileName : fileNames) {
        ++n;
        // An "&" in the name is part of the name, not an access key.
        QString name = QFileInfo(fileName).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(name));
        item->setObjectName(QStringLiteral("recentFileAction%1").arg(n));
        item->setStatusTip(fileName);
        item->setToolTip(fileName);
        connect(item, &QAction::triggered, this,
                [this, fileName] { emit recentFileRequested(fileName); });
    }
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(m_clearRecentAction);
    m_recentMenu->menuAction()->setEnabled(!fileNames.isEmpty() && !m_gate.isBusy());
}

void MainWindow::setCloseCheck(std::function<bool()> check)
{
    m_closeCheck = std::move(check);
}

void MainWindow::bringToFront()
{
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_gate.isBusy()) {
        // An exchange with the kit is under way: close once it is over, so that the kit never
        // sees a half-sent command.
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    m_closeWhenIdle = false;
    if (m_closeCheck && !m_closeCheck()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closing();
}

QString MainWindow::droppableFile(const QMimeData* data) const
{
    if (m_gate.isBusy() || !data || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        return {};
    }
    return QDir::toNativeSeparators(urls.first().toLocalFile());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Refused here, so that the cursor says so before anything is dropped.
    m_draggedFile = droppableFile(event->mimeData());
    if (m_draggedFile.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    // An exchange may have begun since the drag came in.
    if (m_draggedFile.isEmpty() || m_gate.isBusy()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_draggedFile.clear();
    QMainWindow::dragLeaveEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // The file the drag carried as it came in: on X11 the dragging program may already have
    // let go of its data when the drop asks for it again, and it is the same file.
    QString fileName = droppableFile(event->mimeData());
    if (fileName.isEmpty() && !m_gate.isBusy()) {
        fileName = m_draggedFile;
    }
    m_draggedFile.clear();
    if (fileName.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // After the drop has ended: Open may show boxes, which must not run inside the drag's own
    // handling (the dragging program waits for the drop to finish).
    QMetaObject::invokeMethod(
        this, [this, fileName] { emit fileDropped(fileName); }, Qt::QueuedConnection);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        applySizes();
    }
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        applyPalette();
    } else if (event->type() == QEvent::Show) {
        fitLegendWidth();
    }
    return handled;
}

void MainWindow::fitLegendWidth()
{
    // When it scrolls up and down it widens by its scroll bar, rather than scroll sideways.
    const QScrollBar* bar = m_legendArea->verticalScrollBar();
    // (Only once shown: before, the area has no height of its own yet.)
    const int scrollBar =
        isVisible() && bar->maximum() > bar->minimum() ? bar->sizeHint().width() : 0;
    int width = m_legendArea->widget()->sizeHint().width() + scrollBar;
    // On a screen too narrow for the whole window (a small one at 200 %) it gives up width,
    // and scrolls sideways, down to what keeps some of it in sight.
    if (const QScreen* shown = screen()) {
        QMargins frame = frameMarginsOf(*this);
        if (frame.isNull()) {
            frame = QMargins(twips(60), 0, twips(60), 0); // a frame like most window managers'
        }
        const int others =
            std::max(m_columnTools->minimumWidth(),
                     twips(gridIndent) + m_patternGrid->minimumSizeHint().width()) +
            twips(legendGap) + twips(marginLeft + marginRight) + 2 * m_clientFrame->frameWidth();
        const int room =
            shown->availableGeometry().width() - frame.left() - frame.right() - others;
        width = std::max(std::min(width, room), std::min(width, twips(legendLeastWidth)));
    }
    m_legendArea->setFixedWidth(width);
}

void MainWindow::applyPalette()
{
    QPalette palette = QGuiApplication::palette();
    if (!isDarkPalette(palette)) {
        // The window's light grey; a dark palette keeps its dark window, on which its light
        // texts stay readable.
        palette.setColor(QPalette::Window, QColor(192, 192, 192));
    }
    setPalette(palette);
    for (QToolButton* button : {m_openButton, m_saveButton, m_readButton, m_writeButton}) {
        button->setIcon(pictureForPalette(button->property(pictureProperty).toString(), palette));
    }
}

void MainWindow::setCommandsEnabled(bool enabled)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_openButton, m_saveButton, m_readButton, m_writeButton,
                                         m_copyLed1To2Button, m_copyLed2To1Button, m_patternGrid}) {
        w->setEnabled(enabled);
    }
    for (std::size_t i = 0; i < patternLedCount; ++i) {
        m_modeLists[i]->setEnabled(enabled);
        m_timeFillButtons[i]->setEnabled(enabled);
        m_timeBoxes[i]->setEnabled(enabled);
    }
    for (QMenu* m : {m_fileMenu, m_toolsMenu, m_helpMenu}) {
        for (QAction* a : m->actions()) {
            if (a != m_exitAction && !a->isSeparator()) {
                a->setEnabled(enabled);
            }
        }
    }
    // An empty list stays disabled.
    m_recentMenu->menuAction()->setEnabled(enabled && m_recentMenu->actions().size() > 2);
}

} // namespace mirelo
