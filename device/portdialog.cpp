#include "portdialog.h"

#include "borderlabel.h"
#include "busygate.h"
#include "controlsize.h"
#include "dialogplace.h"
#include "fonts.h"
#include "messages.h"
#include "twips.h"
#include "kitdetectionpanel.h"
#include "kitprotocol.h"
#include "linefailuretexts.h"
#include "serialline.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif
#include <QVBoxLayout>

namespace mirelo {

namespace {

// The dialog as it was drawn, in twips.
constexpr QMargins margins(450, 225, 480, 135);
constexpr QSize groupSize(2445, 1320);
constexpr int optionIndent = 315; // the options from the frame's left edge
constexpr int optionTop = 225;    // the first option from the frame's top edge
constexpr int optionPitch = 270;
constexpr int optionBottom = 90;
constexpr QSize optionSize(960, 195);
constexpr int buttonsGap = 75;
constexpr int buttonIndent = 90;
constexpr int buttonGap = 210;
constexpr QSize buttonSize(1005, 330);

QString failureTitle()
{
    return PortDialog::tr("ﾎﾟｰﾄｵｰﾌﾟﾝ失敗");
}

QString openFailureText(int port)
{
    return PortDialog::tr("COM%1のオープンに失敗しました。\r再度、ポート番号を設定してください。")
        .arg(port);
}

QString kitMissingText()
{
    return PortDialog::tr("Mirelo キットが接続されていません。\r接続を確認してください。");
}

QString userName()
{
#ifdef Q_OS_UNIX
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
#endif
    return qEnvironmentVariable("USER");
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

    // The border around the whole dialog; everything else stands inside it.
    m_frameLabel = new BorderLabel(this);
    m_frameLabel->setObjectName(QStringLiteral("frameLabel"));

    m_portGroup = new QGroupBox(tr("通信ポート"), m_frameLabel);
    m_portGroup->setObjectName(QStringLiteral("portGroup"));
    // The border runs through the middle of the caption, not beneath it, and the first option
    // sits just below the caption.
    m_portGroup->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"));

    static constexpr std::array<const char*, 4> names{"portOption1", "portOption2", "portOption3",
                                                      "portOption4"};
    const QFont optionFont = proportionalFont(9, true);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const int port = static_cast<int>(i) + 1;
        auto* button = new QRadioButton(tr("COM%1").arg(port), m_portGroup);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setFont(optionFont);
        connect(button, &QRadioButton::toggled, this, [this, port](bool checked) {
            if (checked) {
                m_detection->setSelectedPort(port);
            }
        });
        connect(button, &QRadioButton::clicked, this, [this] {
            // Enter then runs the check.
            m_okButton->setFocus(Qt::OtherFocusReason);
        });
        m_options[i] = button;
    }
    m_detection = new KitDetectionPanel(m_com.portMapping(), m_frameLabel);
    connect(m_detection, &KitDetectionPanel::detectionRequested, this, &PortDialog::detectKits);
    connect(m_detection, &KitDetectionPanel::detectionFinished, this, &PortDialog::detectionDone);
    connect(m_detection, &KitDetectionPanel::mappingChanged, this, [this] {
        lookAtPortDevices(true);
        // OK then checks the kit on the number just given.
        m_okButton->setFocus(Qt::OtherFocusReason);
    });
    m_com1Option = m_options[0];
    m_com2Option = m_options[1];
    m_com3Option = m_options[2];
    m_com4Option = m_options[3];
    m_com1Option->setChecked(true);

    m_okButton = new QPushButton(tr("OK"), m_frameLabel);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &PortDialog::checkSelectedPort);

    m_cancelButton = new QPushButton(tr("CANCEL"), m_frameLabel);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, &PortDialog::cancelCheck);

    // Hidden until 検出 has something to tell.
    m_infoLabel = m_detection->infoLabel();

    // The arrangement as it was drawn (in twips); a control whose text needs more grows.
    int optionHeight = twips(optionSize.height());
    int optionWidth = twips(optionSize.width());
    for (QRadioButton* option : m_options) {
        const QSize need = textNeed(option);
        optionHeight = std::max(optionHeight, need.height());
        optionWidth = std::max(optionWidth, need.width());
    }
    auto* options = new QVBoxLayout(m_portGroup);
    const int captionRoom = m_portGroup->contentsRect().top();
    options->setContentsMargins(twips(optionIndent), std::max(0, twips(optionTop) - captionRoom), 0,
                                twips(optionBottom));
    options->setSpacing(std::max(0, twips(optionPitch) - optionHeight));
    for (QRadioButton* option : m_options) {
        option->setFixedSize(optionWidth, optionHeight);
        options->addWidget(option);
    }
    m_portGroup->setMinimumSize(twips(groupSize.width()), twips(groupSize.height()));

    for (QPushButton* button : {m_okButton, m_cancelButton}) {
        fixToDesign(button, buttonSize, textNeed(button));
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(twips(buttonIndent), 0, 0, 0);
    buttons->setSpacing(twips(buttonGap));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);

    auto* inside = new QVBoxLayout(m_frameLabel);
    inside->setContentsMargins(twips(margins.left()), twips(margins.top()), twips(margins.right()),
                               twips(margins.bottom()));
    inside->setSpacing(twips(buttonsGap));
    inside->addWidget(m_portGroup);
    inside->addLayout(buttons);
    inside->addWidget(m_detection);
    m_detection->setContentsMargins(twips(buttonIndent), 0, 0, 0);
    // The label wraps within the width the rest of the dialog needs.
    m_detection->setTextWidth(std::max({m_portGroup->minimumWidth(), m_portGroup->sizeHint().width(),
                                        buttons->sizeHint().width()}) -
                              twips(buttonIndent));

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_frameLabel);
    // As small as it was drawn, larger only when a text needs it; the user has nothing to
    // resize it for.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();

    m_frameLabel->lower();
    m_com1Option->setFocus(Qt::OtherFocusReason);

    // From the event loop, not from inside the exchange's signal: a failure's box is modal, and
    // under the line's notification it would keep the line from being heard until it closed.
    connect(&m_protocol, &KitProtocol::exchangeFinished, this, &PortDialog::firmwareQueryFinished,
            Qt::QueuedConnection);

    m_lookTimer = new QTimer(this);
    m_lookTimer->setObjectName(QStringLiteral("portLookTimer"));
    m_lookTimer->setInterval(1000);
    connect(m_lookTimer, &QTimer::timeout, this, [this] { lookAtPortDevices(false); });
    lookAtPortDevices(true);

    resetForShowing();
}

PortDialog::~PortDialog() = default;

QRadioButton* PortDialog::option(int port) const
{
    return port >= 1 && port <= 4 ? m_options[static_cast<std::size_t>(port - 1)] : nullptr;
}

void PortDialog::resetForShowing()
{
    m_portGroup->setVisible(true);
    m_infoLabel->setVisible(false);
    if (m_com.isOpen()) {
        m_com.setOpen(false);
    }
}

void PortDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnOwner(this);
    // A window manager adds its frames only once the windows are mapped.
    QTimer::singleShot(0, this, [this] { centreOnOwner(this); });
    lookAtPortDevices(false);
    m_lookTimer->start();
}

void PortDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_drawn) {
        m_drawn = true;
        // Once the drawing is on the screen.
        if (m_deviceState.isEmpty()) {
            QTimer::singleShot(0, this, [this] { lookAtPortDevices(false); });
        }
    }
}

void PortDialog::hideEvent(QHideEvent* event)
{
    m_lookTimer->stop();
    QDialog::hideEvent(event);
}

void PortDialog::setAdapterLister(SerialAdapterLister lister)
{
    m_detection->setAdapterLister(std::move(lister));
    lookAtPortDevices(true);
}

// Which device stands behind a number is a setting of this machine, and whether it is there
// changes as adapters come and go: say both, and what the system knows of the adapter. The
// system's list takes some milliseconds to make (it walks the system's devices), so a look asks
// for it only when something changed: a COM number's device, whether it is there, or the
// system's folder of devices, where an adapter plugged in or pulled out adds or removes a node.
void PortDialog::lookAtPortDevices(bool always)
{
    QStringList state{QFileInfo(QStringLiteral("/dev")).lastModified().toString(Qt::ISODateWithMs)};
    bool anyPresent = false;
    for (int n = 1; n <= 4; ++n) {
        const QString device = m_com.portMapping().devicePath(n);
        const bool present = devicePresent(device);
        anyPresent = anyPresent || present;
        state << device << QString::number(present);
    }
    if (!always && state == m_deviceState) {
        return;
    }
    // Only a device that is there has an adapter to tell of; until the dialog has been drawn
    // the options name the devices alone, and the look after the drawing tells the rest.
    const bool listAdapters = anyPresent && m_drawn;
    m_deviceState = anyPresent && !m_drawn ? QStringList() : state;
    const QList<SerialAdapter> adapters =
        listAdapters ? m_detection->adapterLister()() : QList<SerialAdapter>();
    m_portTexts.resize(static_cast<qsizetype>(m_options.size()));
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const QString text = portDeviceText(portDevice(m_com.portMapping(), static_cast<int>(i) + 1, adapters));
        QString& shown = m_portTexts[static_cast<qsizetype>(i)];
        if (text != shown) {
            shown = text;
            m_options[i]->setToolTip(text);
            m_options[i]->setAccessibleDescription(text);
        }
    }
}

bool PortDialog::isDetecting() const
{
    return m_detection->isDetecting();
}

void PortDialog::detectKits()
{
    if (m_checking || isDetecting()) {
        return;
    }
    m_hold = m_gate.tryHold();
    if (!m_hold) {
        return;
    }
    // The port the dialog may have left open (a kit-missing OK) is one of the candidates.
    if (m_com.isOpen()) {
        m_com.setOpen(false);
    }
    m_okButton->setEnabled(false);
    m_detection->startDetection();
}

void PortDialog::detectionDone(int kits, int kitPort)
{
    m_hold.release();
    m_okButton->setEnabled(true);
    if (QRadioButton* found = option(kitPort)) {
        found->setChecked(true);
    }
    m_okButton->setFocus(Qt::OtherFocusReason);
    emit detectionFinished(kits);
}

void PortDialog::setChecking(bool checking)
{
    m_checking = checking;
    m_portGroup->setEnabled(!checking);
    m_okButton->setEnabled(!checking);
    m_cancelButton->setEnabled(!checking);
    // No search for kits while the chosen port's kit is asked.
    m_detection->setEnabled(!checking);
    if (!checking) {
        m_okButton->setFocus(Qt::OtherFocusReason);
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
    QList<LineFailure> errors;
    auto step = [&](bool ok) {
        if (!ok) {
            errors << m_com.lastFailure();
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
    errors << openKitLine(m_com);

    if (!errors.isEmpty()) {
        setChecking(false);
        m_hold.release();
        showMessageBox(this, QMessageBox::Critical, failureTitle(),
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
        // A line that failed is a kit that did not answer as well; the details say why.
        const QString details = outcome.result == ExchangeOutcome::Result::LineError
                                    ? openFailureDetails(m_com.devicePath(), {outcome.lineFailure})
                                    : QString();
        showMessageBox(this, QMessageBox::Critical, failureTitle(), kitMissingText(),
                       QMessageBox::Ok, QMessageBox::NoButton, details);
        emit checkFinished(false);
        return;
    }
    accept();
    emit checkFinished(true);
}

void PortDialog::cancelCheck()
{
    reject();
}

void PortDialog::reject()
{
    if (m_checking) {
        return;
    }
    // A search is given up: the user wants the dialog gone, not the kit found.
    if (isDetecting()) {
        m_detection->cancelDetection();
        m_hold.release();
        m_okButton->setEnabled(true);
    }
    QDialog::reject();
}

QString openFailureDetails(const QString& device, const QList<LineFailure>& failures)
{
    QStringList lines;
    lines << PortDialog::tr("デバイス: %1").arg(device);
    const LineFailure* denied = nullptr;
    for (const LineFailure& failure : failures) {
        lines << PortDialog::tr("理由: %1").arg(lineFailureDetails(failure));
        if (failure.access.denied) {
            denied = &failure;
        }
    }

    if (denied) {
        lines << QString();
        if (denied->access.groupMayReadWrite && !denied->access.group.isEmpty()) {
            lines << PortDialog::tr("このデバイスを使うには、グループ「%1」に参加してください"
                                    "（例: sudo usermod -aG %1 %2）。")
                         .arg(denied->access.group, userName());
            lines << PortDialog::tr("参加した後、一度ログアウトしてから再度ログインすると"
                                    "使えるようになります。");
        } else {
            lines << PortDialog::tr(
                "このユーザーには、このデバイスを読み書きする権限がありません。");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace mirelo
