#include "mainwindow.h"

#include "statusbar.h"
#include "borderlabel.h"
#include "busygate.h"
#include "controlsize.h"
#include "fixedsizelabel.h"
#include "fonts.h"
#include "icons.h"
#include "twips.h"
#include "patterngridview.h"
#include "timelegend.h"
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
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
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

    statusPanels = new StatusBar(this);
    setStatusBar(statusPanels);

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
    clientFrame = new BorderLabel(client);
    clientFrame->setObjectName(QStringLiteral("clientFrame"));
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(clientFrame);

    openButton = pictureButton(clientFrame, "openButton", tr("開く"), tr("開く"),
                               QStringLiteral(":/icons/open.png"));
    saveButton = pictureButton(clientFrame, "saveButton", tr("保存"), tr("名前を付けて保存"),
                               QStringLiteral(":/icons/save.png"));
    readButton = pictureButton(clientFrame, "readButton", tr("読出し"), tr("データの読出し"),
                               QStringLiteral(":/icons/read.png"));
    writeButton = pictureButton(clientFrame, "writeButton", tr("書込み"), tr("データの書込み"),
                                QStringLiteral(":/icons/write.png"));
    // Keys of their own, clear of every standard one (Ctrl+R is Refresh or Replace on some
    // desktops, Ctrl+W closes).
    readButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    writeButton->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));

    instructionsLabel = new FixedSizeLabel(clientFrame);
    instructionsLabel->setObjectName(QStringLiteral("instructionsLabel"));
    instructionsLabel->setText(
        tr("下表のデータを変更し、マイコンに書きこむと、各LEDの点滅タイミングや点滅方法を変更する"
           "ことができます。変更は、セルを選択して数値を入力してください。"));
    instructionsLabel->setWordWrap(true);
    instructionsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    copyLed1To2Button = new QPushButton(tr("コピー　：　LED1 -≫ LED2"), clientFrame);
    copyLed1To2Button->setObjectName(QStringLiteral("copyLed1To2Button"));
    copyLed2To1Button = new QPushButton(tr("コピー　：　LED1 ≪- LED2"), clientFrame);
    copyLed2To1Button->setObjectName(QStringLiteral("copyLed2To1Button"));

    const QFont bold = proportionalFont(9, true);
    rowCaptions[0] = new QLabel(tr("Mode"), clientFrame);
    rowCaptions[1] = new QLabel(tr("Time"), clientFrame);
    for (int i = 0; i < 2; ++i) {
        rowCaptions[i]->setObjectName(QStringLiteral("rowCaption%1").arg(i));
        rowCaptions[i]->setFont(bold);
        rowCaptions[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    for (std::size_t i = 0; i < 4; ++i) {
        const int led = static_cast<int>(i) + 1;

        auto* combo = new QComboBox(clientFrame);
        combo->setObjectName(QStringLiteral("modeList%1").arg(led));
        combo->setEditable(false);
        // Wide enough for every entry, whichever is chosen.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setToolTip(tr("LED%1のモードを設定値で全て埋めます。").arg(led));
        combo->setAccessibleName(tr("LED%1 モード").arg(led));
        // The entries come later, from the editor's commands: the list widens for them then
        // (setModeEntries).
        modeLists[i] = combo;

        auto* run = new QPushButton(tr("実行"), clientFrame);
        run->setObjectName(QStringLiteral("timeFillButton%1").arg(led));
        run->setAccessibleName(tr("LED%1 時間 実行").arg(led));
        timeFillButtons[i] = run;

        auto* time = new QLineEdit(clientFrame);
        time->setObjectName(QStringLiteral("timeBox%1").arg(led));
        time->setMaxLength(3);
        time->setAlignment(Qt::AlignCenter);
        time->setToolTip(
            tr("LED%1の時間データを設定値で全て埋めます。+/-記号が使用できます。").arg(led));
        time->setAccessibleName(tr("LED%1 時間").arg(led));
        timeBoxes[i] = time;
    }

    patternGrid = new PatternGridView(clientFrame);
    // The grid takes whatever room the window has beyond what the controls need: more steps in
    // sight in a taller window.
    patternGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(patternGrid, &PatternGridView::columnsLaidOut, this, &MainWindow::applySizes);

    timeLegend = new TimeLegend(clientFrame);

    // Top: the four picture buttons in two pairs, the note at the right.
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addSpacing(twips(pictureIndent));
    top->addWidget(openButton);
    top->addSpacing(twips(pictureGap));
    top->addWidget(saveButton);
    top->addSpacing(twips(pairGap));
    top->addWidget(readButton);
    top->addSpacing(twips(pictureGap));
    top->addWidget(writeButton);
    top->addSpacing(twips(pairGap));
    top->addStretch(1);
    top->addWidget(instructionsLabel, 0, Qt::AlignTop);

    // Left: the column tools above the grid, each LED's above its two columns.
    m_tools = new QGridLayout;
    m_tools->setContentsMargins(0, twips(toolsTopGap), 0, 0);
    m_tools->setHorizontalSpacing(0);
    m_tools->setVerticalSpacing(0);
    auto* copyRow = new QHBoxLayout;
    copyRow->setSpacing(twips(copyGap));
    copyRow->addWidget(copyLed1To2Button);
    copyRow->addWidget(copyLed2To1Button);
    copyRow->addStretch(1);
    m_tools->addLayout(copyRow, 0, 1, 1, 5);
    m_tools->setRowMinimumHeight(1, twips(modeRowGap));
    m_tools->addWidget(rowCaptions[0], 2, 0);
    m_tools->setRowMinimumHeight(3, twips(timeRowGap));
    m_tools->addWidget(rowCaptions[1], 4, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        const int column = static_cast<int>(i) + 1;
        m_tools->addWidget(modeLists[i], 2, column, Qt::AlignLeft);
        auto* time = new QHBoxLayout;
        time->setContentsMargins(0, 0, twips(timeRightInset), 0);
        time->setSpacing(twips(runToBoxGap));
        time->addStretch(1);
        time->addWidget(timeFillButtons[i]);
        time->addWidget(timeBoxes[i], 0, Qt::AlignVCenter);
        m_tools->addLayout(time, 4, column);
    }
    m_tools->setRowMinimumHeight(5, twips(gridGap));
    auto* grid = new QHBoxLayout;
    grid->setContentsMargins(twips(gridIndent), 0, 0, twips(gridBottomGap));
    grid->addWidget(patternGrid);
    m_tools->addLayout(grid, 6, 0, 1, 6);
    m_tools->setRowStretch(6, 1);
    m_tools->setColumnStretch(5, 1);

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
    legend->addWidget(timeLegend);
    legend->addStretch(1);
    m_legendArea = new QScrollArea(clientFrame);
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
    body->addWidget(m_legendArea);

    auto* whole = new QVBoxLayout(clientFrame);
    whole->setContentsMargins(twips(marginLeft), twips(marginTop), twips(marginRight),
                              twips(marginBottom));
    whole->setSpacing(0);
    whole->addLayout(top);
    whole->addLayout(body, 1);
}

void MainWindow::applySizes()
{
    for (QToolButton* b : {openButton, saveButton, readButton, writeButton}) {
        fixToDesign(b, pictureSize, pictureNeed(b));
    }
    fixToDesign(copyLed1To2Button, copySize, textNeed(copyLed1To2Button));
    fixToDesign(copyLed2To1Button, copyBackSize, textNeed(copyLed2To1Button));

    // The note as it was drawn, three lines beside the picture buttons: at least its drawn
    // width, wider when its text needs more for three lines. Each width tried lays the whole
    // text out anew, so the size is found once for a font (at its size on the screen) and a
    // text, not at every call.
    const QFontMetrics noteMetrics = instructionsLabel->fontMetrics();
    const QFont noteFont = instructionsLabel->font();
    const QString noteText = instructionsLabel->text();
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
    instructionsLabel->setFixedSize(m_noteSize);

    // Each LED's tools stand above its two grid columns, and the captions above the step
    // numbers: one column width for all four LEDs, the widest that any of them needs.
    int ledWidth = twips(modeListSize.width() + ledColumnGap);
    int rowHeights[2] = {twips(modeListSize.height()), twips(runSize.height())};
    for (std::size_t i = 0; i < 4; ++i) {
        const int led = static_cast<int>(i) + 1;
        const QSize list = atLeast(QSize(twips(modeListSize.width()), twips(modeListSize.height())),
                                   choiceNeed(modeLists[i]));
        const QSize run = atLeast(QSize(twips(runSize.width()), twips(runSize.height())),
                                  textNeed(timeFillButtons[i]));
        const QSize box = atLeast(QSize(twips(timeBoxSize.width()), twips(timeBoxSize.height())),
                                  entryNeed(timeBoxes[i], widestTime));
        modeLists[i]->setFixedSize(list);
        timeFillButtons[i]->setFixedSize(run);
        timeBoxes[i]->setFixedSize(box);
        ledWidth = std::max({ledWidth, list.width() + twips(ledColumnGap),
                             run.width() + twips(runToBoxGap) + box.width() + twips(timeRightInset),
                             patternGrid->naturalLedWidth(led)});
        rowHeights[0] = std::max(rowHeights[0], list.height());
        rowHeights[1] = std::max({rowHeights[1], run.height(), box.height()});
    }
    int captionColumn = twips(captionWidth);
    for (QLabel* caption : rowCaptions) {
        const QSize size = atLeast(QSize(twips(captionSize.width()), twips(captionSize.height())),
                                   labelNeed(caption));
        caption->setFixedSize(size);
        captionColumn = std::max(captionColumn, size.width());
    }
    captionColumn = std::max(captionColumn, twips(gridIndent) + patternGrid->frameWidth() +
                                                patternGrid->naturalHeadingWidth());
    m_tools->setColumnMinimumWidth(0, captionColumn);
    for (int column = 1; column <= 4; ++column) {
        m_tools->setColumnMinimumWidth(column, ledWidth);
    }
    m_tools->setRowMinimumHeight(2, rowHeights[0]);
    m_tools->setRowMinimumHeight(4, rowHeights[1]);
    patternGrid->alignColumns(captionColumn - twips(gridIndent) - patternGrid->frameWidth(),
                              ledWidth);

    // The legend's room: its whole width, and its whole height unless the window is shorter.
    m_legendArea->setFixedWidth(m_legendArea->widget()->sizeHint().width());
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

    fileMenu = menu("fileMenu", tr("ファイル(&F)"));
    openAction = action(fileMenu, "openAction", tr("開く(&O)..."));
    openAction->setShortcuts(standardKeys(QKeySequence::Open, Qt::CTRL | Qt::Key_O));
    examplesMenu = fileMenu->addMenu(tr("サンプルを開く(&E)"));
    examplesMenu->setObjectName(QStringLiteral("examplesMenu"));
    for (const ExamplePattern& example : examplePatterns()) {
        QAction* a =
            examplesMenu->addAction(QCoreApplication::translate(exampleContext, example.name));
        a->setObjectName(
            QStringLiteral("exampleAction_%1")
                .arg(QString::fromUtf8(example.fileName).section(QLatin1Char('.'), 0, 0)));
        a->setStatusTip(QCoreApplication::translate(exampleContext, example.description));
        exampleActions.push_back(a);
    }
    recentMenu = fileMenu->addMenu(tr("最近使ったファイル(&R)"));
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    clearRecentAction = new QAction(tr("一覧を消去(&C)"), this);
    clearRecentAction->setObjectName(QStringLiteral("clearRecentAction"));
    recentMenu->menuAction()->setEnabled(false);
    fileMenu->addSeparator();
    saveAction = action(fileMenu, "saveAction", tr("上書き保存(&S)"));
    saveAction->setShortcuts(standardKeys(QKeySequence::Save, Qt::CTRL | Qt::Key_S));
    saveAsAction = action(fileMenu, "saveAsAction", tr("名前を付けて保存(&A)..."));
    saveAsAction->setShortcuts(
        standardKeys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    fileMenu->addSeparator();
    exitAction = action(fileMenu, "exitAction", tr("終了(&X)"));

    // Undo and redo come first, once there is a history (useHistory()).
    editMenu = menu("editMenu", tr("編集(&E)"));
    buildGridCommands();
    editMenu->addSeparator();
    generateAction = action(editMenu, "generateAction", tr("パターン生成(&G)..."));

    viewMenu = menu("viewMenu", tr("表示(&V)"));
    statusBarAction = action(viewMenu, "statusBarAction", tr("ｽﾃｰﾀｽ ﾊﾞｰ(&B)"));
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);
    viewMenu->addSeparator();
    previewAction = action(viewMenu, "previewAction", tr("プレビュー(&P)"));
    previewAction->setShortcut(QKeySequence(Qt::Key_F5));
    viewMenu->addSeparator();
    languageMenu = viewMenu->addMenu(tr("言語(&L)"));
    languageMenu->setObjectName(QStringLiteral("languageMenu"));
    // Each language by its own name, untranslated, so that whoever cannot read the window's
    // present language still finds theirs.
    japaneseAction = action(languageMenu, "japaneseAction", QStringLiteral("日本語"));
    englishAction = action(languageMenu, "englishAction", QStringLiteral("English"));
    languageMenu->addSeparator();
    systemLanguageAction = action(languageMenu, "systemLanguageAction", tr("システムに合わせる"));
    auto* languages = new QActionGroup(this);
    for (QAction* a : {japaneseAction, englishAction, systemLanguageAction}) {
        a->setCheckable(true);
        languages->addAction(a);
    }

    toolsMenu = menu("toolsMenu", tr("ツール(&T)"));
    clearBufferAction = action(toolsMenu, "clearBufferAction", tr("バッファクリア(&C)"));
    toolsMenu->addSeparator();
    restoreDefaultAction =
        action(toolsMenu, "restoreDefaultAction", tr("点滅データをデフォルトに戻す(&D)"));
    verifyAfterWriteAction = action(toolsMenu, "verifyAfterWriteAction", tr("書込み後に照合(&V)"));
    verifyAfterWriteAction->setCheckable(true);
    toolsMenu->addSeparator();
    portCheckAction = action(toolsMenu, "portCheckAction", tr("通信確認(&O)..."));

    helpMenu = menu("helpMenu", tr("ヘルプ(&H)"));
    modeWindowAction = action(helpMenu, "modeWindowAction", tr("LEDモードについて"));
    helpMenu->addSeparator();
    helpAction = action(helpMenu, "helpAction", tr("ヘルプ(&H)"));
    aboutAction = action(helpMenu, "aboutAction", tr("バージョン情報(&A)"));

    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    connect(statusBarAction, &QAction::toggled, this,
            [this](bool checked) { statusPanels->setVisible(checked); });
}

void MainWindow::buildGridCommands()
{
    const auto command = [this](const char* name, const QString& text,
                                const QList<QKeySequence>& keys) {
        QAction* a = editMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false);
        return a;
    };
    // A separator in the Edit menu, and one for the grid's context menu.
    const auto separator = [this] {
        editMenu->addSeparator();
        auto* a = new QAction(this);
        a->setSeparator(true);
        return a;
    };
    editMenu->addSeparator();
    cutAction =
        command("cutAction", tr("切り取り(&T)"), QKeySequence::keyBindings(QKeySequence::Cut));
    copyAction =
        command("copyAction", tr("コピー(&C)"), QKeySequence::keyBindings(QKeySequence::Copy));
    pasteAction =
        command("pasteAction", tr("貼り付け(&P)"), QKeySequence::keyBindings(QKeySequence::Paste));
    deleteAction =
        command("deleteAction", tr("削除(&D)"), QKeySequence::keyBindings(QKeySequence::Delete));
    QAction* selectGap = separator();
    selectAllAction = command("selectAllAction", tr("すべて選択(&A)"),
                              QKeySequence::keyBindings(QKeySequence::SelectAll));
    QAction* stepsGap = separator();
    // Keys no platform gives a meaning of its own, the same on Japanese and US keyboards, and
    // after the items' access keys.
    insertStepsAction = command("insertStepsAction", tr("ステップを挿入(&I)"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)});
    removeStepsAction = command("removeStepsAction", tr("ステップを削除(&L)"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});

    // The same items as the grid's context menu; on the grid their keys work.
    patternGrid->addActions({cutAction, copyAction, pasteAction, deleteAction, selectGap,
                             selectAllAction, stepsGap, insertStepsAction, removeStepsAction});
    patternGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MainWindow::useHistory(const QUndoStack& history)
{
    if (undoAction) {
        return;
    }
    // Qt's own actions for a stack: enabled while there is a step to take, and taking it.
    undoAction = history.createUndoAction(this, tr("元に戻す(&U)"));
    undoAction->setObjectName(QStringLiteral("undoAction"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction = history.createRedoAction(this, tr("やり直し(&R)"));
    redoAction->setObjectName(QStringLiteral("redoAction"));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    QAction* first = editMenu->actions().value(0);
    editMenu->insertActions(first, {undoAction, redoAction});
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
    undoAction->setEnabled(!m_gate.isBusy() && m_history->canUndo());
    redoAction->setEnabled(!m_gate.isBusy() && m_history->canRedo());
}

QList<QAction*> MainWindow::historyActions() const
{
    QList<QAction*> actions;
    for (QAction* a : {undoAction, redoAction}) {
        if (a) {
            actions.append(a);
        }
    }
    return actions;
}

void MainWindow::connectRequests()
{
    connect(openButton, &QToolButton::clicked, this, &MainWindow::openRequested);
    connect(openAction, &QAction::triggered, this, &MainWindow::openRequested);
    connect(saveAction, &QAction::triggered, this, &MainWindow::saveRequested);
    connect(saveButton, &QToolButton::clicked, this, &MainWindow::saveAsRequested);
    connect(saveAsAction, &QAction::triggered, this, &MainWindow::saveAsRequested);
    for (std::size_t i = 0; i < exampleActions.size(); ++i) {
        connect(exampleActions[i], &QAction::triggered, this,
                [this, i] { emit exampleRequested(static_cast<int>(i)); });
    }
    connect(clearRecentAction, &QAction::triggered, this, &MainWindow::clearRecentFilesRequested);

    connect(readButton, &QToolButton::clicked, this, &MainWindow::readRequested);
    connect(writeButton, &QToolButton::clicked, this, &MainWindow::writeRequested);
    connect(restoreDefaultAction, &QAction::triggered, this, &MainWindow::restoreDefaultRequested);
    connect(portCheckAction, &QAction::triggered, this, &MainWindow::portCheckRequested);
    // The user's own turning of it; setVerifiesAfterWrite() is not.
    connect(verifyAfterWriteAction, &QAction::triggered, this,
            &MainWindow::verifyAfterWriteChanged);

    for (std::size_t i = 0; i < 4; ++i) {
        const int led = static_cast<int>(i) + 1;
        // `activated` is the user's choice only; the lists' own index changes are not.
        connect(modeLists[i], &QComboBox::activated, this,
                [this, led](int entry) { emit modeChosen(led, entry); });
        connect(timeBoxes[i], &QLineEdit::textChanged, this,
                [this, led] { emit timeTextChanged(led); });
        const auto fill = [this, i, led] { emit timeFillRequested(led, timeBoxes[i]->text()); };
        connect(timeBoxes[i], &QLineEdit::returnPressed, this, fill);
        connect(timeFillButtons[i], &QPushButton::clicked, this, fill);
    }
    connect(copyLed1To2Button, &QPushButton::clicked, this,
            [this] { emit ledCopyRequested(1, 2); });
    connect(copyLed2To1Button, &QPushButton::clicked, this,
            [this] { emit ledCopyRequested(2, 1); });
    connect(clearBufferAction, &QAction::triggered, this, &MainWindow::clearBufferRequested);

    for (const auto& [action, command] : editActions()) {
        connect(action, &QAction::triggered, this,
                [this, command = command] { emit editRequested(command); });
    }

    connect(previewAction, &QAction::triggered, this, &MainWindow::previewRequested);
    const std::pair<QAction*, LanguageChoice> languages[] = {
        {japaneseAction, LanguageChoice::Japanese},
        {englishAction, LanguageChoice::English},
        {systemLanguageAction, LanguageChoice::System},
    };
    for (const auto& [action, choice] : languages) {
        connect(action, &QAction::triggered, this,
                [this, choice = choice] { emit languageChosen(choice); });
    }
    connect(modeWindowAction, &QAction::triggered, this, &MainWindow::modeWindowRequested);
    connect(helpAction, &QAction::triggered, this, &MainWindow::helpRequested);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::aboutRequested);
}

std::vector<std::pair<QAction*, MainWindow::EditCommand>> MainWindow::editActions() const
{
    return {{cutAction, EditCommand::Cut},
            {copyAction, EditCommand::Copy},
            {pasteAction, EditCommand::Paste},
            {deleteAction, EditCommand::Delete},
            {selectAllAction, EditCommand::SelectAll},
            {insertStepsAction, EditCommand::InsertSteps},
            {removeStepsAction, EditCommand::RemoveSteps},
            {generateAction, EditCommand::Generate}};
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
    patternGrid->setGridModel(grid);
}

GridTableModel* MainWindow::gridCells() const
{
    return patternGrid->tableModel();
}

void MainWindow::focusGrid()
{
    raise();
    activateWindow();
    patternGrid->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showProgress(int done, int total)
{
    statusPanels->showProgress(done, total);
}

void MainWindow::hideProgress()
{
    statusPanels->hideProgress();
}

void MainWindow::setModeEntries(const QStringList& entries)
{
    for (QComboBox* list : modeLists) {
        list->clear();
        list->addItems(entries);
        list->setCurrentIndex(0);
    }
    // Once for the four lists, not once for each.
    applySizes();
}

void MainWindow::clearTimeBox(int led)
{
    if (led >= 1 && led <= 4) {
        timeBoxes[static_cast<std::size_t>(led - 1)]->clear();
    }
}

bool MainWindow::verifiesAfterWrite() const
{
    return verifyAfterWriteAction->isChecked();
}

void MainWindow::setVerifiesAfterWrite(bool verify)
{
    verifyAfterWriteAction->setChecked(verify);
}

void MainWindow::setLanguageChoice(LanguageChoice choice)
{
    japaneseAction->setChecked(choice == LanguageChoice::Japanese);
    englishAction->setChecked(choice == LanguageChoice::English);
    systemLanguageAction->setChecked(choice == LanguageChoice::System);
}

void MainWindow::setStatusText(StatusPanel panel, const QString& text)
{
    statusPanels->setPanelText(panel, text);
}

QString MainWindow::statusText(StatusPanel panel) const
{
    return statusPanels->panelText(panel);
}

void MainWindow::setRecentFiles(const QStringList& fileNames)
{
    // The items are made anew each time: the list changes seldom and has eight at most.
    for (QAction* old : recentMenu->actions()) {
        recentMenu->removeAction(old);
        if (old != clearRecentAction) {
            old->deleteLater();
        }
    }
    int n = 0;
    for (const QString& fileName : fileNames) {
        ++n;
        // An "&" in the name is part of the name, not an access key.
        QString name = QFileInfo(fileName).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = recentMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(name));
        item->setObjectName(QStringLiteral("recentFileAction%1").arg(n));
        item->setStatusTip(fileName);
        item->setToolTip(fileName);
        connect(item, &QAction::triggered, this,
                [this, fileName] { emit recentFileRequested(fileName); });
    }
    recentMenu->addSeparator();
    recentMenu->addAction(clearRecentAction);
    recentMenu->menuAction()->setEnabled(!fileNames.isEmpty() && !m_gate.isBusy());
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
    }
    return handled;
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
    for (QToolButton* button : {openButton, saveButton, readButton, writeButton}) {
        button->setIcon(pictureForPalette(button->property(pictureProperty).toString(), palette));
    }
}

void MainWindow::setCommandsEnabled(bool enabled)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{openButton, saveButton, readButton, writeButton,
                                         copyLed1To2Button, copyLed2To1Button, patternGrid}) {
        w->setEnabled(enabled);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        modeLists[i]->setEnabled(enabled);
        timeFillButtons[i]->setEnabled(enabled);
        timeBoxes[i]->setEnabled(enabled);
    }
    for (QMenu* m : {fileMenu, toolsMenu, helpMenu}) {
        for (QAction* a : m->actions()) {
            if (a != exitAction && !a->isSeparator()) {
                a->setEnabled(enabled);
            }
        }
    }
    // An empty list stays disabled.
    recentMenu->menuAction()->setEnabled(enabled && recentMenu->actions().size() > 2);
}

} // namespace mirelo
