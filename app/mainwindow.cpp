#include "app/mainwindow.h"

#include "common/busygate.h"
#include "common/fonts.h"
#include "common/icons.h"
#include "common/outersize.h"
#include "common/twips.h"
#include "editor/patterngridview.h"
#include "editor/timelegend.h"
#include "files/examplepatterns.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace mirelo {

namespace {

constexpr int outerLeft = 500;
constexpr int outerTop = 500;
constexpr int outerWidth = 10000;
constexpr int outerHeight = 7500;

QToolButton* pictureButton(QWidget* parent, const char* name, const QString& text,
                           const QString& toolTip, const QString& icon, QRect place)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAccessibleDescription(toolTip);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(place);
    return button;
}

// Japanese fonts differ a lot in line height: shrink a wrapped label's font, half a point at a
// time, until its text fits the box it was given rather than losing its last line.
void fitTextToBox(QLabel* label)
{
    QFont font = label->font();
    while (label->heightForWidth(label->width()) > label->height() && font.pointSizeF() > 7.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        label->setFont(font);
    }
}

} // namespace

MainWindow::MainWindow(BusyGate& gate, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
    , m_gate(gate)
{
    ensureIconResources();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/mirelo.png")));

    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("mainWindowClient"));
    setCentralWidget(client);
    buildControls(client);
    buildMenus();

    statusPanels = new StatusBar(this);
    setStatusBar(statusPanels);

    // Load: place and size (the outer size includes the frame).
    move(twips(outerLeft), twips(outerTop));
    keepOuterSize(this, QSize(outerWidth, outerHeight));

    connect(&m_gate, &BusyGate::busyChanged, this, [this](bool busy) {
        setCommandsEnabled(!busy);
        // The command that held the gate lets it go as the last thing it does.
        if (!busy && m_closeWhenIdle) {
            close();
        }
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls(QWidget* client)
{
    clientFrame = new QLabel(client);
    clientFrame->setObjectName(QStringLiteral("clientFrame"));
    clientFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    clientFrame->setGeometry(twipsRect(0, 0, 9870, 6675));

    openButton = pictureButton(client, "openButton", QStringLiteral("開く"), QStringLiteral("開く"),
                               QStringLiteral(":/icons/open.png"), twipsRect(315, 180, 1050, 780));
    saveButton = pictureButton(client, "saveButton", QStringLiteral("保存"),
                               QStringLiteral("名前を付けて保存"),
                               QStringLiteral(":/icons/save.png"), twipsRect(1485, 180, 1050, 780));
    readButton = pictureButton(client, "readButton", QStringLiteral("読出し"),
                               QStringLiteral("データの読出し"), QStringLiteral(":/icons/read.png"),
                               twipsRect(2925, 180, 1050, 780));
    writeButton = pictureButton(
        client, "writeButton", QStringLiteral("書込み"), QStringLiteral("データの書込み"),
        QStringLiteral(":/icons/write.png"), twipsRect(4095, 180, 1050, 780));

    instructionsLabel = new QLabel(client);
    instructionsLabel->setObjectName(QStringLiteral("instructionsLabel"));
    instructionsLabel->setText(QStringLiteral(
        "下表のデータを変更し、マイコンに書きこむと、各LEDの点滅タイミングや点滅方法を変更する"
        "ことができます。変更は、セルを選択して数値を入力してください。"));
    instructionsLabel->setWordWrap(true);
    instructionsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    instructionsLabel->setGeometry(twipsRect(5535, 180, 4200, 735));
    fitTextToBox(instructionsLabel);

    copyLed1To2Button = new QPushButton(QStringLiteral("コピー　：　LED1 -≫ LED2"), client);
    copyLed1To2Button->setObjectName(QStringLiteral("copyLed1To2Button"));
    copyLed1To2Button->setGeometry(twipsRect(585, 1125, 2670, 330));
    copyLed2To1Button = new QPushButton(QStringLiteral("コピー　：　LED1 ≪- LED2"), client);
    copyLed2To1Button->setObjectName(QStringLiteral("copyLed2To1Button"));
    copyLed2To1Button->setGeometry(twipsRect(3285, 1125, 2715, 330));

    const QFont bold = proportionalFont(9, true);
    rowCaptions[0] = new QLabel(QStringLiteral("Mode"), client);
    rowCaptions[0]->setGeometry(twipsRect(90, 1710, 510, 240));
    rowCaptions[1] = new QLabel(QStringLiteral("Time"), client);
    rowCaptions[1]->setGeometry(twipsRect(90, 2070, 420, 240));
    for (int i = 0; i < 2; ++i) {
        rowCaptions[i]->setObjectName(QStringLiteral("rowCaption%1").arg(i));
        rowCaptions[i]->setFont(bold);
    }

    static constexpr std::array<int, 4> comboLefts{585, 1935, 3285, 4680};
    static constexpr std::array<int, 4> comboWidths{1335, 1335, 1350, 1350};
    static constexpr std::array<int, 4> buttonLefts{810, 2205, 3555, 4950};
    static constexpr std::array<int, 4> timeLefts{1395, 2745, 4140, 5535};
    for (std::size_t i = 0; i < 4; ++i) {
        const int led = static_cast<int>(i) + 1;

        auto* combo = new QComboBox(client);
        combo->setObjectName(QStringLiteral("modeList%1").arg(led));
        combo->setEditable(false);
        combo->setGeometry(twipsRect(comboLefts[i], 1620, comboWidths[i], 300));
        combo->setToolTip(QStringLiteral("LED%1のモードを設定値で全て埋めます。").arg(led));
        combo->setAccessibleName(QStringLiteral("LED%1 モード").arg(led));
        modeLists[i] = combo;

        auto* run = new QPushButton(QStringLiteral("実行"), client);
        run->setObjectName(QStringLiteral("timeFillButton%1").arg(led));
        run->setGeometry(twipsRect(buttonLefts[i], 1980, 555, 330));
        run->setAccessibleName(QStringLiteral("LED%1 時間 実行").arg(led));
        timeFillButtons[i] = run;

        auto* time = new QLineEdit(client);
        time->setObjectName(QStringLiteral("timeBox%1").arg(led));
        time->setMaxLength(3);
        time->setAlignment(Qt::AlignCenter);
        time->setGeometry(twipsRect(timeLefts[i], 2025, 465, 285));
        time->setToolTip(
            QStringLiteral("LED%1の時間データを設定値で全て埋めます。+/-記号が使用できます。")
                .arg(led));
        time->setAccessibleName(QStringLiteral("LED%1 時間").arg(led));
        timeBoxes[i] = time;
    }

    patternGrid = new PatternGridView(client);
    patternGrid->setGeometry(twipsRect(135, 2340, 6000, 4155));

    timeLegend = new TimeLegend(client);
    timeLegend->setGeometry(twipsRect(6345, 945, 3345, 5640));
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

    fileMenu = menu("fileMenu", QStringLiteral("ファイル(&F)"));
    openAction = action(fileMenu, "openAction", QStringLiteral("開く(&O)..."));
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
    fileMenu->addSeparator();
    saveAction = action(fileMenu, "saveAction", QStringLiteral("上書き保存(&S)"));
    saveAsAction = action(fileMenu, "saveAsAction", QStringLiteral("名前を付けて保存(&A)..."));
    fileMenu->addSeparator();
    exitAction = action(fileMenu, "exitAction", QStringLiteral("終了(&X)"));

    editMenu = menu("editMenu", QStringLiteral("編集(&E)"));
    undoAction = action(editMenu, "undoAction", QStringLiteral("元に戻す(&U)"));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoAction->setEnabled(false);
    redoAction = action(editMenu, "redoAction", QStringLiteral("やり直し(&R)"));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redoAction->setEnabled(false);
    buildGridCommands();
    editMenu->addSeparator();
    generateAction = action(editMenu, "generateAction", tr("パターン生成(&G)..."));

    viewMenu = menu("viewMenu", QStringLiteral("表示(&V)"));
    statusBarAction = action(viewMenu, "statusBarAction", QStringLiteral("ｽﾃｰﾀｽ ﾊﾞｰ(&B)"));
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);
    viewMenu->addSeparator();
    previewAction = action(viewMenu, "previewAction", QStringLiteral("プレビュー(&P)"));
    previewAction->setShortcut(QKeySequence(Qt::Key_F5));

    toolsMenu = menu("toolsMenu", QStringLiteral("ツール(&T)"));
    clearBufferAction =
        action(toolsMenu, "clearBufferAction", QStringLiteral("バッファクリア(&C)"));
    toolsMenu->addSeparator();
    restoreDefaultAction = action(toolsMenu, "restoreDefaultAction",
                                  QStringLiteral("点滅データをデフォルトに戻す(&D)"));
    verifyAfterWriteAction =
        action(toolsMenu, "verifyAfterWriteAction", QStringLiteral("書込み後に照合(&V)"));
    verifyAfterWriteAction->setCheckable(true);
    toolsMenu->addSeparator();
    portCheckAction = action(toolsMenu, "portCheckAction", QStringLiteral("通信確認(&O)..."));

    helpMenu = menu("helpMenu", QStringLiteral("ヘルプ(&H)"));
    modeWindowAction = action(helpMenu, "modeWindowAction", QStringLiteral("LEDモードについて"));
    helpMenu->addSeparator();
    helpAction = action(helpMenu, "helpAction", QStringLiteral("ヘルプ(&H)"));
    aboutAction = action(helpMenu, "aboutAction", QStringLiteral("バージョン情報(&A)"));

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
    cutAction = command("cutAction", tr("切り取り(&T)"), QKeySequence::keyBindings(QKeySequence::Cut));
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

void MainWindow::setStatusText(StatusPanel panel, const QString& text)
{
    statusPanels->setPanelText(panel, text);
}

QString MainWindow::statusText(StatusPanel panel) const
{
    return statusPanels->panelText(panel);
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
    event->accept();
    emit closing();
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
}

} // namespace mirelo
