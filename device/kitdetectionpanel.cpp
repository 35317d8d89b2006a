#include "device/kitdetectionpanel.h"

#include "common/controlsize.h"
#include "common/twips.h"
#include "device/kitprotocol.h"
#include "device/portmapping.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirelo {

namespace {

// The size the dialog's buttons were drawn at, in twips.
constexpr QSize buttonSize(1005, 330);

// A reason as SerialLine words it names the device first; the label names it already.
QString reasonWithoutDevice(QString reason, const QString& device)
{
    const QString prefix = device + QStringLiteral(": ");
    if (reason.startsWith(prefix)) {
        reason.remove(0, prefix.size());
    }
    return reason;
}

QString firmwareOf(const ProbeFinding& finding)
{
    return KitProtocol::firmwareText(finding.firmware);
}

// Why a device that is there is not taken for a kit.
QString whyNoKit(const ProbeFinding& finding)
{
    using Result = ProbeFinding::Result;
    const QString reason = reasonWithoutDevice(finding.reason, finding.candidate.device);
    switch (finding.result) {
    case Result::Kit:
        return firmwareOf(finding);
    case Result::NotPresent:
        return KitDetectionPanel::tr("接続されていません");
    case Result::Busy:
        return KitDetectionPanel::tr("ほかのプログラムが使用中です");
    case Result::CannotOpen:
        return KitDetectionPanel::tr("開けません（%1）").arg(reason);
    case Result::NoAnswer:
        return KitDetectionPanel::tr("応答がありません");
    case Result::ShortAnswer:
        return KitDetectionPanel::tr("応答が途中までです（%1 バイト）").arg(finding.answered);
    case Result::NotText:
        return KitDetectionPanel::tr("キットの応答ではありません");
    case Result::KeptSending:
        return KitDetectionPanel::tr("データを送り続けています（キットではありません）");
    case Result::LineError:
        return KitDetectionPanel::tr("通信エラー（%1）").arg(reason);
    }
    return {};
}

QString kitLine(const ProbeFinding& kit)
{
    const ProbeCandidate& c = kit.candidate;
    return c.portNumber > 0
               ? KitDetectionPanel::tr("COM%1（%2）").arg(c.portNumber).arg(firmwareOf(kit))
               : KitDetectionPanel::tr("%1（%2、COM番号に割り当てられていません）")
                     .arg(c.device, firmwareOf(kit));
}

QString deviceLine(const ProbeFinding& finding)
{
    const ProbeCandidate& c = finding.candidate;
    return c.portNumber > 0 ? KitDetectionPanel::tr("COM%1（%2）: %3")
                                  .arg(c.portNumber)
                                  .arg(c.device, whyNoKit(finding))
                            : KitDetectionPanel::tr("%1: %2").arg(c.device, whyNoKit(finding));
}

} // namespace

QString portDeviceText(const PortDevice& port)
{
    QString text = port.present ? KitDetectionPanel::tr("COM%1: %2（接続されています）")
                                      .arg(port.portNumber)
                                      .arg(port.device)
                                : KitDetectionPanel::tr("COM%1: %2（接続されていません）")
                                      .arg(port.portNumber)
                                      .arg(port.device);
    QStringList details;
    for (const QString& detail : {port.adapter.description, port.adapter.manufacturer}) {
        if (!detail.trimmed().isEmpty()) {
            details << printableDeviceText(detail.trimmed());
        }
    }
    if (port.adapter.hasUsbIds) {
        details << KitDetectionPanel::tr("USB %1").arg(usbIdText(port.adapter));
    }
    if (!details.isEmpty()) {
        text += u'\n' + details.join(KitDetectionPanel::tr("、"));
    }
    return text;
}

KitDetectionPanel::KitDetectionPanel(QWidget* parent)
    : QWidget(parent)
    , m_lister(listSerialAdapters)
{
    setObjectName(QStringLiteral("kitDetection"));

    m_detectButton = new QPushButton(tr("検出(&D)"), this);
    m_detectButton->setObjectName(QStringLiteral("detectButton"));
    m_detectButton->setAutoDefault(false);
    fixToDesign(m_detectButton, buttonSize, textNeed(m_detectButton));
    connect(m_detectButton, &QPushButton::clicked, this, &KitDetectionPanel::detectionRequested);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("infoLabel"));
    // Device names and firmware texts come from outside.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setVisible(false);

    m_assignRow = new QWidget(this);
    m_assignButton = new QPushButton(m_assignRow);
    m_assignButton->setObjectName(QStringLiteral("assignButton"));
    m_assignButton->setAutoDefault(false);
    connect(m_assignButton, &QPushButton::clicked, this, &KitDetectionPanel::assignFoundKit);
    m_rememberBox = new QCheckBox(tr("記憶する"), m_assignRow);
    m_rememberBox->setObjectName(QStringLiteral("rememberBox"));
    m_rememberBox->setToolTip(tr("設定ファイルの [Ports] にも書き込み、次回も使います"));
    auto* assignLayout = new QHBoxLayout(m_assignRow);
    assignLayout->setContentsMargins(0, 0, 0, 0);
    assignLayout->addWidget(m_assignButton);
    assignLayout->addWidget(m_rememberBox);
    assignLayout->addStretch(1);
    m_assignRow->setVisible(false);
    updateAssignButton();

    auto* detectRow = new QHBoxLayout;
    detectRow->addWidget(m_detectButton);
    detectRow->addStretch(1);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(detectRow);
    whole->addWidget(m_label);
    whole->addWidget(m_assignRow);

    connect(&m_probe, &KitProbe::finished, this, &KitDetectionPanel::showFindings);
}

KitDetectionPanel::~KitDetectionPanel() = default;

void KitDetectionPanel::setAdapterLister(SerialAdapterLister lister)
{
    m_lister = lister ? std::move(lister) : SerialAdapterLister(listSerialAdapters);
}

void KitDetectionPanel::setSelectedPort(int n)
{
    if (n >= 1 && n <= 4) {
        m_selectedPort = n;
        updateAssignButton();
    }
}

void KitDetectionPanel::updateAssignButton()
{
    m_assignButton->setText(tr("COM%1 に割り当てる").arg(m_selectedPort));
    fixToDesign(m_assignButton, buttonSize, textNeed(m_assignButton));
}

bool KitDetectionPanel::startDetection()
{
    if (m_probe.isRunning()) {
        return false;
    }
    m_unnumberedKit.clear();
    m_assignRow->setVisible(false);
    m_detectButton->setEnabled(false);
    m_label->setText(tr("キットを探しています…"));
    m_label->setVisible(true);
    m_probe.start(probeCandidates(m_lister()));
    return true;
}

void KitDetectionPanel::cancelDetection()
{
    if (!m_probe.isRunning()) {
        return;
    }
    m_probe.cancel();
    m_detectButton->setEnabled(true);
    m_label->setVisible(false);
}

void KitDetectionPanel::showFindings(const QList<ProbeFinding>& findings)
{
    m_detectButton->setEnabled(true);
    QList<ProbeFinding> kits;
    QList<ProbeFinding> present;
    for (const ProbeFinding& finding : findings) {
        if (finding.isKit()) {
            kits << finding;
        } else if (finding.present()) {
            present << finding;
        }
    }

    int kitPort = 0;
    const auto numbered = std::find_if(kits.cbegin(), kits.cend(), [](const ProbeFinding& kit) {
        return kit.candidate.portNumber > 0;
    });
    if (numbered != kits.cend()) {
        kitPort = numbered->candidate.portNumber;
    }
    const auto unnumbered = std::find_if(kits.cbegin(), kits.cend(), [](const ProbeFinding& kit) {
        return kit.candidate.portNumber == 0;
    });
    if (unnumbered != kits.cend() && portsCanBeMapped()) {
        m_unnumberedKit = unnumbered->candidate.device;
    }

    QString text;
    if (kits.isEmpty()) {
        QStringList lines{tr("キットが見つかりません。")};
        if (present.isEmpty()) {
            lines << tr("シリアルデバイスが見つかりません。");
        } else {
            lines << tr("見つかったデバイス:");
            for (const ProbeFinding& finding : std::as_const(present)) {
                lines << deviceLine(finding);
            }
        }
        text = lines.join(u'\n');
    } else if (kits.size() == 1 && kitPort > 0) {
        text =
            tr("COM%1 にキットが見つかりました（%2）").arg(kitPort).arg(firmwareOf(kits.first()));
    } else if (kits.size() == 1) {
        text = tr("キットが見つかりました: %1（COM番号に割り当てられていません）")
                   .arg(kits.first().candidate.device);
    } else {
        QStringList lines{tr("%1 台のキットが見つかりました:").arg(kits.size())};
        for (const ProbeFinding& kit : std::as_const(kits)) {
            lines << kitLine(kit);
        }
        text = lines.join(u'\n');
    }
    m_label->setText(text);
    m_label->setVisible(true);
    if (kitPort > 0) {
        m_selectedPort = kitPort;
    }
    updateAssignButton();
    m_assignRow->setVisible(!m_unnumberedKit.isEmpty());
    emit detectionFinished(static_cast<int>(kits.size()), kitPort);
}

void KitDetectionPanel::assignFoundKit()
{
    if (m_unnumberedKit.isEmpty() || m_probe.isRunning()) {
        return;
    }
    const QString device = m_unnumberedKit;
    const int port = m_selectedPort;
    mapPortForThisRun(port, device);
    QStringList lines{tr("COM%1 に %2 を割り当てました。").arg(port).arg(device)};
    if (m_rememberBox->isChecked()) {
        lines << (rememberPortMapping(port, device)
                      ? tr("この割り当ては設定ファイルに記憶しました。")
                      : tr("設定ファイルに書き込めないため、割り当てはこの実行の間だけです。"));
    }
    m_unnumberedKit.clear();
    m_assignRow->setVisible(false);
    m_label->setText(lines.join(u'\n'));
    emit mappingChanged();
}

} // namespace mirelo
