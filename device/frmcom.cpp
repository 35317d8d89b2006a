/*
 * Lets the user pick one of four COM ports and tests the choice by opening it and asking the kit
 * for its firmware text. Building the dialog closes an open port; OK then takes the gate, disables
 * the controls, sets up and opens the port and runs the query. Only when both the open and the
 * query succeed does OK close the dialog; otherwise it stays for another try. The result travels
 * in the shared FailFlag, while m_checking keeps a second OK, a cancel or a close out of a running
 * check.
 */
#include "device/frmcom.h"

#include "device/com.h"
#include "device/kitprotocol.h"
#include "device/portaccess.h"
#include "shell/appstate.h"
#include "shell/busygate.h"
#include "shell/fonts.h"
#include "shell/messages.h"
#include "shell/twips.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace mirelo {

namespace {

constexpr int clientWidth = 3375;
constexpr int clientHeight = 2085;

const QString failureTitle = QStringLiteral(u"ﾎﾟｰﾄｵｰﾌﾟﾝ失敗");

QString openFailureText(int port)
{
    return QStringLiteral(u"COM") + QString::number(port) +
           QStringLiteral(u"のオープンに失敗しました。") + QLatin1Char('\r') +
           QStringLiteral(u"再度、ポート番号を設定してください。");
}

QString kitMissingText()
{
    return QStringLiteral(u"Mirelo キットが接続されていません。") + QLatin1Char('\r') +
           QStringLiteral(u"接続を確認してください。");
}

// Marks the check from its start to its end, whichever way OK's handler leaves.
class CheckScope
{
public:
    // Holds a reference to the caller's flag, which must therefore outlive the scope.
    CheckScope(bool& checking, std::function<void(bool)> setEnabled)
        : m_checking(checking)
        , m_setEnabled(std::move(setEnabled))
    {
        m_checking = true;
        m_setEnabled(false);
    }
    ~CheckScope()
    {
        m_checking = false;
        m_setEnabled(true);
    }
    // A copy's destructor would clear the flag and enable the controls while the check was still
    // running.
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;

private:
    bool& m_checking;
    std::function<void(bool)> m_setEnabled;
};

} // namespace

frmCom::frmCom(QWidget* owner, Com& com, KitProtocol& protocol, AppState& state, BusyGate& gate)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_com(com)
    , m_protocol(protocol)
    , m_state(state)
    , m_gate(gate)
{
    setObjectName(QStringLiteral("frmCom"));
    setWindowTitle(QStringLiteral("COM Port Select"));
    setModal(true);
    // 3375 by 2085 twips come to 225 by 139 pixels: twips(2085) is (4170 + 15) / 30, cut down to
    // 139.
    setFixedSize(twips(clientWidth), twips(clientHeight));

    // The border around the whole dialog, beneath everything else.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setGeometry(twipsRect(0, 0, 3360, 2055));

    Frame_port = new QGroupBox(QStringLiteral("通信ポート"), this);
    Frame_port->setObjectName(QStringLiteral("Frame_port"));
    Frame_port->setGeometry(twipsRect(450, 225, 2445, 1320));
    // The options' places count from the frame's top edge, and the first sits just below the
    // caption: the border runs through the middle of the caption, not beneath it, as the
    // layout was drawn.
    Frame_port->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"));

    // Spelled exactly like the members, mixed case included, because Qt compares object names
    // case-sensitively.
    static constexpr std::array<const char*, 4> names{"Option_Com1", "Option_Com2", "Option_com3",
                                                      "Option_com4"};
    // Rows 270 twips apart, which is 18 pixels: 15, 33, 51 and 69 from the top of the frame.
    static constexpr std::array<int, 4> tops{225, 495, 765, 1035};
    const QFont optionFont = proportionalFont(9, true);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const int port = static_cast<int>(i) + 1;
        auto* button = new QRadioButton(QStringLiteral("COM%1").arg(port), Frame_port);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setFont(optionFont);
        button->setGeometry(twipsRect(765, tops[i], 960, 195));
        // Which device stands behind the number is a setting of this machine: say it.
        const QString device = Com::devicePathForPort(port);
        button->setToolTip(QStringLiteral("COM%1: %2").arg(port).arg(device));
        button->setAccessibleDescription(QStringLiteral("デバイス %1").arg(device));
        // Must stay on clicked: setChecked below emits toggled but not clicked, so this lambda
        // cannot run before Command_ok has been created.
        connect(button, &QRadioButton::clicked, this, [this] {
            // Enter then runs the check.
            Command_ok->setFocus(Qt::OtherFocusReason);
        });
        m_options[i] = button;
    }
    Option_Com1 = m_options[0];
    Option_Com2 = m_options[1];
    Option_com3 = m_options[2];
    Option_com4 = m_options[3];
    // Radio buttons with the same parent exclude one another, so from here on exactly one is
    // checked and OK always finds a port.
    Option_Com1->setChecked(true);

    Command_ok = new QPushButton(QStringLiteral("OK"), this);
    Command_ok->setObjectName(QStringLiteral("Command_ok"));
    Command_ok->setGeometry(twipsRect(540, 1620, 1005, 330));
    Command_ok->setDefault(true);
    connect(Command_ok, &QPushButton::clicked, this, &frmCom::Command_ok_Click);

    Command_cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    Command_cancel->setObjectName(QStringLiteral("Command_cancel"));
    Command_cancel->setGeometry(twipsRect(1755, 1620, 1005, 330));
    connect(Command_cancel, &QPushButton::clicked, this, &frmCom::Command_cancel_Click);

    Label_com_info = new QLabel(this);
    Label_com_info->setObjectName(QStringLiteral("Label_com_info"));
    Label_com_info->setGeometry(twipsRect(135, 225, 3165, 1140));

    Label1->lower();
    Option_Com1->setFocus(Qt::OtherFocusReason);

    // Comes last because it shows and hides widgets created above.
    Form_Load();
}

frmCom::~frmCom() = default;

QRadioButton* frmCom::option(int port) const
{
    // Ports count from 1 and the array from 0: port 3 gives m_options[2], while 0 or 5 gives null.
    // The test comes before the cast, which would turn a negative index into a huge one.
    return port >= 1 && port <= 4 ? m_options[static_cast<std::size_t>(port - 1)] : nullptr;
}

void frmCom::Form_Load()
{
    Frame_port->setVisible(true);
    Label_com_info->setVisible(false);
    // Cancelling does not open the port again, so a user who opens the dialog and cancels at once
    // is left without an open port.
    if (m_com.PortOpen()) {
        m_com.setPortOpen(false);
    }
}

void frmCom::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen();
    // A window manager adds its frame only once the window is mapped.
    QTimer::singleShot(0, this, &frmCom::centreOnScreen);
}

void frmCom::centreOnScreen()
{
    // The owner's screen comes first, so that with several monitors the dialog appears on the one
    // showing the main window.
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    if (!shownOn) {
        shownOn = QGuiApplication::primaryScreen();
    }
    if (!shownOn) {
        return;
    }
    // The frame includes title bar and borders, and move() places the frame's corner, so the
    // window is centred as a whole.
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->geometry().center());
    move(frame.topLeft());
}

void frmCom::setControlsEnabled(bool enabled)
{
    Frame_port->setEnabled(enabled);
    Command_ok->setEnabled(enabled);
    Command_cancel->setEnabled(enabled);
    if (enabled) {
        // Disabling a control takes the focus from it; OK gets it back so that Enter repeats the
        // check.
        Command_ok->setFocus(Qt::OtherFocusReason);
    }
}

void frmCom::Command_ok_Click()
{
    if (m_checking) {
        return;
    }
    // The firmware query waits with the event loop running: nothing else may talk to the kit
    // meanwhile, and the buttons of this dialog stay still until it is over.
    BusyGate::Hold hold = m_gate.tryHold();
    // Someone else holds the gate: the click is dropped without a message and the dialog stays
    // open.
    if (!hold) {
        return;
    }
    // Optional, so that it can be ended before a message box appears. Declared after the hold, it
    // is also destroyed first if the function is left early.
    auto scope = std::make_optional<CheckScope>(
        m_checking, [this](bool enabled) { setControlsEnabled(enabled); });

    // Every step is tried even after one failed; the failures are reported together.
    QStringList errors;
    auto step = [&](bool ok) {
        if (!ok) {
            errors << m_com.lastError();
        }
    };
    // A check that opened the port but found no kit leaves it open, so a second OK has to close it
    // before changing the port number.
    if (m_com.PortOpen()) {
        step(m_com.setPortOpen(false));
    }
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i]->isChecked()) {
            step(m_com.setCommPort(static_cast<int>(i) + 1));
        }
    }
    step(m_com.setSettings(QStringLiteral("19200,n,8,1")));
    step(m_com.setInputMode(Com::comInputModeBinary));
    step(m_com.setHandshaking(Com::comNone));
    step(m_com.setInputLen(0));
    m_com.setRTSEnable(true);
    step(m_com.setRThreshold(1));
    step(m_com.setInBufferCount(0));
    // Opened last, once the port number and the line settings have been given.
    step(m_com.setPortOpen(true));

    if (!errors.isEmpty()) {
        // The message box runs an event loop until the user answers, so the check and the gate end
        // first; otherwise the gate would stay held all that time.
        scope.reset();
        hold.release();
        showMessageBox(this, QMessageBox::Critical, failureTitle, openFailureText(m_com.CommPort()),
                       QMessageBox::Ok, QMessageBox::NoButton,
                       openFailureDetails(m_com.devicePath(), errors));
        m_state.FailFlag = 1;
        return;
    }

    // The query reports failure through this flag. A 1 left by an earlier failure or cancel would
    // otherwise read as a missing kit.
    m_state.FailFlag = 0;
    m_protocol.ReadFirmwareVersion();
    scope.reset();
    hold.release();
    if (m_state.FailFlag == 1) {
        // The port stays open: the commands may still use it.
        showMessageBox(this, QMessageBox::Critical, failureTitle, kitMissingText());
        return;
    }
    m_state.FailFlag = 0;
    accept();
}

void frmCom::Command_cancel_Click()
{
    if (m_checking) {
        return;
    }
    m_state.FailFlag = 1;
    // Calls the base class directly, since m_checking has already been tested here.
    QDialog::reject();
}

void frmCom::reject()
{
    // Escape and the window's close button arrive here through QDialog, and disabling the buttons
    // does not stop them. Unlike CANCEL, this way out leaves FailFlag as it was.
    if (m_checking) {
        return;
    }
    QDialog::reject();
}

} // namespace mirelo
