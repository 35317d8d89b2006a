#include "device/portdialog.h"

#include "common/busygate.h"
#include "common/fonts.h"
#include "common/messages.h"
#include "common/twips.h"
#include "device/kitprotocol.h"
#include "device/portaccess.h"
#include "device/serialline.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>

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

} // namespace

PortDialog::PortDialog(QWidget* owner, SerialLine& com, KitProtocol& protocol, BusyGate& gate)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_com(com)
    , m_protocol(protocol)
    , m_gate(gate)
{
    setObjectName(QStringLiteral("PortDialog"));
    setWindowTitle(QStringLiteral("COM Port Select"));
    setModal(true);
    setFixedSize(twips(clientWidth), twips(clientHeight));

    // The border around the whole dialog, beneath everything else.
    frameLabel = new QLabel(this);
    frameLabel->setObjectName(QStringLiteral("frameLabel"));
    frameLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
    frameLabel->setGeometry(twipsRect(0, 0, 3360, 2055));

    portGroup = new QGroupBox(QStringLiteral("通信ポート"), this);
    portGroup->setObjectName(QStringLiteral("portGroup"));
    portGroup->setGeometry(twipsRect(450, 225, 2445, 1320));
    // The options' places count from the frame's top edge, and the first sits just below the
    // caption: the border runs through the middle of the caption, not beneath it, as the
    // layout was drawn.
    portGroup->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"));

    static constexpr std::array<const char*, 4> names{"portOption1", "portOption2", "portOption3",
                                                      "portOption4"};
    static constexpr std::array<int, 4> tops{225, 495, 765, 1035};
    const QFont optionFont = proportionalFont(9, true);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const int port = static_cast<int>(i) + 1;
        auto* button = new QRadioButton(QStringLiteral("COM%1").arg(port), portGroup);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setFont(optionFont);
        button->setGeometry(twipsRect(765, tops[i], 960, 195));
        // Which device stands behind the number is a setting of this machine: say it.
        const QString device = SerialLine::devicePathForPort(port);
        button->setToolTip(QStringLiteral("COM%1: %2").arg(port).arg(device));
        button->setAccessibleDescription(QStringLiteral("デバイス %1").arg(device));
        connect(button, &QRadioButton::clicked, this, [this] {
            // Enter then runs the check.
            okButton->setFocus(Qt::OtherFocusReason);
        });
        m_options[i] = button;
    }
    com1Option = m_options[0];
    com2Option = m_options[1];
    com3Option = m_options[2];
    com4Option = m_options[3];
    com1Option->setChecked(true);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(twipsRect(540, 1620, 1005, 330));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &PortDialog::checkSelectedPort);

    cancelButton = new QPushButton(QStringLiteral("CANCEL"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(twipsRect(1755, 1620, 1005, 330));
    connect(cancelButton, &QPushButton::clicked, this, &PortDialog::cancelCheck);

    infoLabel = new QLabel(this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    infoLabel->setGeometry(twipsRect(135, 225, 3165, 1140));

    frameLabel->lower();
    com1Option->setFocus(Qt::OtherFocusReason);

    connect(&m_protocol, &KitProtocol::exchangeFinished, this, &PortDialog::firmwareQueryFinished);

    resetForShowing();
}

PortDialog::~PortDialog() = default;

QRadioButton* PortDialog::option(int port) const
{
    return port >= 1 && port <= 4 ? m_options[static_cast<std::size_t>(port - 1)] : nullptr;
}

void PortDialog::resetForShowing()
{
    portGroup->setVisible(true);
    infoLabel->setVisible(false);
    if (m_com.isOpen()) {
        m_com.setOpen(false);
    }
}

void PortDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen();
    // A window manager adds its frame only once the window is mapped.
    QTimer::singleShot(0, this, &PortDialog::centreOnScreen);
}

void PortDialog::centreOnScreen()
{
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    if (!shownOn) {
        shownOn = QGuiApplication::primaryScreen();
    }
    if (!shownOn) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->geometry().center());
    move(frame.topLeft());
}

void PortDialog::setChecking(bool checking)
{
    m_checking = checking;
    portGroup->setEnabled(!checking);
    okButton->setEnabled(!checking);
    cancelButton->setEnabled(!checking);
    if (!checking) {
        okButton->setFocus(Qt::OtherFocusReason);
    }
}

void PortDialog::checkSelectedPort()
{
    if (m_checking) {
        return;
    }
    m_hold = m_gate.tryHold();
    if (!m_hold) {
        return;
    }
    setChecking(true);

    // Every step is tried even after one failed; the failures are reported together.
    QStringList errors;
    auto step = [&](bool ok) {
        if (!ok) {
            errors << m_com.lastError();
        }
    };
    if (m_com.isOpen()) {
        step(m_com.setOpen(false));
    }
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i]->isChecked()) {
            step(m_com.setPortNumber(static_cast<int>(i) + 1));
        }
    }
    step(m_com.setLineSettings(QStringLiteral("19200,n,8,1")));
    step(m_com.setInputMode(SerialLine::InputBinary));
    step(m_com.setHandshaking(SerialLine::NoHandshake));
    step(m_com.setInputLength(0));
    m_com.setRtsEnabled(true);
    step(m_com.setReceiveThreshold(1));
    step(m_com.discardInput());
    step(m_com.setOpen(true));

    if (!errors.isEmpty()) {
        setChecking(false);
        m_hold.release();
        showMessageBox(this, QMessageBox::Critical, failureTitle,
                       openFailureText(m_com.portNumber()), QMessageBox::Ok, QMessageBox::NoButton,
                       openFailureDetails(m_com.devicePath(), errors));
        emit checkFinished(false);
        return;
    }
    m_protocol.startFirmwareQuery();
}

void PortDialog::firmwareQueryFinished(const ExchangeOutcome& outcome)
{
    if (!m_checking || outcome.exchange != KitExchange::FirmwareQuery) {
        return;
    }
    setChecking(false);
    m_hold.release();
    // The main window's handlers, which listen to the protocol from before any dialog is made,
    // have put the query's own text on the message panel by now: the box follows it.
    if (!outcome.succeeded()) {
        // The port stays open: the commands may still use it.
        showMessageBox(this, QMessageBox::Critical, failureTitle, kitMissingText());
        emit checkFinished(false);
        return;
    }
    accept();
    emit checkFinished(true);
}

void PortDialog::cancelCheck()
{
    if (m_checking) {
        return;
    }
    QDialog::reject();
}

void PortDialog::reject()
{
    if (m_checking) {
        return;
    }
    QDialog::reject();
}

} // namespace mirelo
