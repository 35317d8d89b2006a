/*
 * Builds the main window at fixed positions and ties its commands to the busy gate. The
 * constructor puts the controls on a central widget, adds the menus and the status bar, sets the
 * outer size and then listens to the gate. When the gate turns busy the commands are disabled;
 * when it turns idle they are enabled again and a close asked for in the meantime is carried out.
 * The exit item and the title bar's close button both end in closeEvent, which either puts the
 * close off or accepts it and emits closing().
 */
#include "shell/frmmain.h"

#include "editor/gridview.h"
#include "editor/timelegend.h"
#include "shell/busygate.h"
#include "shell/fonts.h"
#include "shell/icons.h"
#include "shell/outersize.h"
#include "shell/statusbar.h"
#include "shell/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace mirelo {

namespace {

// These four are in twips, 1440 to the inch, so 10000 by 7500 is about 6.9 by 5.2 inches.
constexpr int outerLeft = 500;
constexpr int outerTop = 500;
constexpr int outerWidth = 10000;
constexpr int outerHeight = 7500;

// Makes one of the four toolbar-like buttons. The parent owns it, and place is expected in pixels,
// already converted by twipsRect.
QToolButton* pictureButton(QWidget* parent, const char* name, const QString& text,
                           const QString& toolTip, const QString& icon, QRect place)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(toolTip);
    // A screen reader gets the same explanation that the mouse user sees as a tool tip.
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
    // Call this after the label has its geometry and text, since both are measured here. From 9
    // points the loop tries 8.5, 8, 7.5 and 7 and then gives up, so a very tall font may still not
    // fit. A font sized in pixels reports a point size of -1 and is left as it is.
    QFont font = label->font();
    while (label->heightForWidth(label->width()) > label->height() && font.pointSizeF() > 7.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        label->setFont(font);
    }
}

} // namespace

// CustomizeWindowHint turns off the default title bar buttons, so only those listed appear; there
// is no maximize button, which suits a layout that does not stretch.
frmMain::frmMain(BusyGate& gate, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
    , m_gate(gate)
{
    // Comes before the first use of a ":/icons" path, here and in buildControls.
    ensureIconResources();
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/mirelo.png")));

    // The palette is copied and changed in one role, so text and button colours stay those of the
    // style.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    // Every control becomes a child of this widget, so their coordinates count from its top left
    // corner, below the menu bar.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("frmMainClient"));
    setCentralWidget(client);
    buildControls(client);
    buildMenus();

    sbStatusBar = new StatusBar(this);
    setStatusBar(sbStatusBar);

    // Load: place and size (the outer size includes the frame).
    move(twips(outerLeft), twips(outerTop));
    // Takes the size still in twips, unlike move(), which gets converted values.
    keepOuterSize(this, QSize(outerWidth, outerHeight));

    // With this as the context object, the connection ends when the window is destroyed, even if
    // the gate lives on.
    connect(&m_gate, &BusyGate::busyChanged, this, [this](bool busy) {
        setCommandsEnabled(!busy);
        if (!busy && m_closeWhenIdle) {
            // Let the command that held the gate finish its own work first.
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
}

frmMain::~frmMain() = default;

void frmMain::buildControls(QWidget* client)
{
    // Made first because later siblings are stacked above earlier ones: this frame spans the
    // client area and would otherwise cover the controls.
    Label_xx = new QLabel(client);
    Label_xx->setObjectName(QStringLiteral("Label_xx"));
    Label_xx->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label_xx->setGeometry(twipsRect(0, 0, 9870, 6675));

    Command_open =
        pictureButton(client, "Command_open", QStringLiteral("開く"), QStringLiteral("開く"),
                      QStringLiteral(":/icons/open.png"), twipsRect(315, 180, 1050, 780));
    Command_save = pictureButton(
        client, "Command_save", QStringLiteral("保存"), QStringLiteral("名前を付けて保存"),
        QStringLiteral(":/icons/save.png"), twipsRect(1485, 180, 1050, 780));
    Command_read = pictureButton(
        client, "Command_read", QStringLiteral("読出し"), QStringLiteral("データの読出し"),
        QStringLiteral(":/icons/read.png"), twipsRect(2925, 180, 1050, 780));
    Command_write = pictureButton(
        client, "Command_write", QStringLiteral("書込み"), QStringLiteral("データの書込み"),
        QStringLiteral(":/icons/write.png"), twipsRect(4095, 180, 1050, 780));

    Label8 = new QLabel(client);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setText(QStringLiteral(
        "下表のデータを変更し、マイコンに書きこむと、各LEDの点滅タイミングや点滅方法を変更する"
        "ことができます。変更は、セルを選択して数値を入力してください。"));
    Label8->setWordWrap(true);
    Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label8->setGeometry(twipsRect(5535, 180, 4200, 735));
    // Has to follow setGeometry, as the label's width and height are the box to fit.
    fitTextToBox(Label8);

    Command_cp12 = new QPushButton(QStringLiteral("コピー　：　LED1 -≫ LED2"), client);
    Command_cp12->setObjectName(QStringLiteral("Command_cp12"));
    Command_cp12->setGeometry(twipsRect(585, 1125, 2670, 330));
    Command_cp21 = new QPushButton(QStringLiteral("コピー　：　LED1 ≪- LED2"), client);
    Command_cp21->setObjectName(QStringLiteral("Command_cp21"));
    Command_cp21->setGeometry(twipsRect(3285, 1125, 2715, 330));

    const QFont bold = proportionalFont(9, true);
    Label11[0] = new QLabel(QStringLiteral("Mode"), client);
    Label11[0]->setGeometry(twipsRect(90, 1710, 510, 240));
    Label11[1] = new QLabel(QStringLiteral("Time"), client);
    Label11[1]->setGeometry(twipsRect(90, 2070, 420, 240));
    for (int i = 0; i < 2; ++i) {
        Label11[i]->setObjectName(QStringLiteral("Label11(%1)").arg(i));
        Label11[i]->setFont(bold);
    }

    // Left edges and widths in twips, one entry per LED. LED 1's combo runs from 585 to 585 + 1335
    // = 1920, just short of LED 2's at 1935; below it the button covers 810 to 1365 and the time
    // field starts at 1395.
    static constexpr std::array<int, 4> comboLefts{585, 1935, 3285, 4680};
    static constexpr std::array<int, 4> comboWidths{1335, 1335, 1350, 1350};
    static constexpr std::array<int, 4> buttonLefts{810, 2205, 3555, 4950};
    static constexpr std::array<int, 4> timeLefts{1395, 2745, 4140, 5535};
    for (std::size_t i = 0; i < 4; ++i) {
        // Names and texts count the LEDs from 1, the arrays from 0: Combo_led[0] is called
        // "Combo_led1".
        const int led = static_cast<int>(i) + 1;

        auto* combo = new QComboBox(client);
        combo->setObjectName(QStringLiteral("Combo_led%1").arg(led));
        combo->setEditable(false);
        combo->setGeometry(twipsRect(comboLefts[i], 1620, comboWidths[i], 300));
        combo->setToolTip(QStringLiteral("LED%1のモードを設定値で全て埋めます。").arg(led));
        combo->setAccessibleName(QStringLiteral("LED%1 モード").arg(led));
        Combo_led[i] = combo;

        auto* run = new QPushButton(QStringLiteral("実行"), client);
        run->setObjectName(QStringLiteral("Command_led%1").arg(led));
        run->setGeometry(twipsRect(buttonLefts[i], 1980, 555, 330));
        run->setAccessibleName(QStringLiteral("LED%1 時間 実行").arg(led));
        Command_led[i] = run;

        auto* time = new QLineEdit(client);
        time->setObjectName(QStringLiteral("Text_time%1").arg(led));
        // Three characters hold a sign and two digits, such as "+10", or three digits.
        time->setMaxLength(3);
        time->setAlignment(Qt::AlignCenter);
        time->setGeometry(twipsRect(timeLefts[i], 2025, 465, 285));
        time->setToolTip(
            QStringLiteral("LED%1の時間データを設定値で全て埋めます。+/-記号が使用できます。")
                .arg(led));
        time->setAccessibleName(QStringLiteral("LED%1 時間").arg(led));
        Text_time[i] = time;
    }

    MSFlexGrid1 = new GridView(client);
    MSFlexGrid1->setGeometry(twipsRect(135, 2340, 6000, 4155));

    Frame1 = new TimeLegend(client);
    Frame1->setGeometry(twipsRect(6345, 945, 3345, 5640));
}

// Fills the menu bar and wires only the two items the window handles itself, exit and the status
// bar switch. The menus own their actions, so the stored pointers must not be deleted.
void frmMain::buildMenus()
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

    mnuFile = menu("mnuFile", QStringLiteral("ファイル(&F)"));
    mnuFileOpen = action(mnuFile, "mnuFileOpen", QStringLiteral("開く(&O)..."));
    mnuFile->addSeparator();
    mnuFileSave = action(mnuFile, "mnuFileSave", QStringLiteral("上書き保存(&S)"));
    mnuFileSaveAs = action(mnuFile, "mnuFileSaveAs", QStringLiteral("名前を付けて保存(&A)..."));
    mnuFile->addSeparator();
    mnuFileExit = action(mnuFile, "mnuFileExit", QStringLiteral("終了(&X)"));

    mnuView = menu("mnuView", QStringLiteral("表示(&V)"));
    mnuViewStatusBar = action(mnuView, "mnuViewStatusBar", QStringLiteral("ｽﾃｰﾀｽ ﾊﾞｰ(&B)"));
    mnuViewStatusBar->setCheckable(true);
    // Checked before the toggled signal is connected below: the handler uses sbStatusBar, which is
    // still null while the menus are being built.
    mnuViewStatusBar->setChecked(true);

    mnuTools = menu("mnuTools", QStringLiteral("ツール(&T)"));
    mnuBufferClear = action(mnuTools, "mnuBufferClear", QStringLiteral("バッファクリア(&C)"));
    mnuTools->addSeparator();
    nmuDeviceDataClear =
        action(mnuTools, "nmuDeviceDataClear", QStringLiteral("点滅データをデフォルトに戻す(&D)"));
    mnuTools->addSeparator();
    mnuToolsCom = action(mnuTools, "mnuToolsCom", QStringLiteral("通信確認(&O)..."));

    mnuHelp = menu("mnuHelp", QStringLiteral("ヘルプ(&H)"));
    mnuMode = action(mnuHelp, "mnuMode", QStringLiteral("LEDモードについて"));
    mnuHelp->addSeparator();
    mnuHelpf = action(mnuHelp, "mnuHelpf", QStringLiteral("ヘルプ(&H)"));
    mnuHelpAbout = action(mnuHelp, "mnuHelpAbout", QStringLiteral("バージョン情報(&A)"));

    // Going through close() gives this item the same busy check as the title bar's button.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuViewStatusBar, &QAction::toggled, this,
            [this](bool checked) { sbStatusBar->setVisible(checked); });
}

void frmMain::SetStatusText(int panel, const QString& text)
{
    sbStatusBar->setPanelText(panel, text);
}

QString frmMain::statusText(int panel) const
{
    return sbStatusBar->panelText(panel);
}

// Runs for every attempt to close. While the gate is busy the window stays open and only the wish
// is noted; the handler in the constructor calls close() again once the gate is idle, and that
// call comes back here.
void frmMain::closeEvent(QCloseEvent* event)
{
    if (m_gate.isBusy()) {
        // An exchange with the kit is under way: close once it is over, so that the kit never
        // sees a half-sent command.
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    event->accept();
    // Sent only for an accepted close. Program connects it to endProgram, which closes an open
    // port and leaves the event loop.
    emit closing();
}

// Applies one state to everything listed and remembers no earlier one, so a control disabled
// elsewhere is enabled again when the gate becomes idle. The View menu is left out, so the status
// bar can be switched at any time.
void frmMain::setCommandsEnabled(bool enabled)
{
    // The list's type is spelled out because the pointers have different classes and no common
    // type could be deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Command_open, Command_save, Command_read, Command_write,
                                         Command_cp12, Command_cp21, MSFlexGrid1}) {
        w->setEnabled(enabled);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        Combo_led[i]->setEnabled(enabled);
        Command_led[i]->setEnabled(enabled);
        Text_time[i]->setEnabled(enabled);
    }
    for (QMenu* m : {mnuFile, mnuTools, mnuHelp}) {
        for (QAction* a : m->actions()) {
            // Exit stays usable while busy, so that the user can ask for the close that closeEvent
            // then puts off.
            if (a != mnuFileExit && !a->isSeparator()) {
                a->setEnabled(enabled);
            }
        }
    }
}

} // namespace mirelo
