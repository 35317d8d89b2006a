#include "kitdetectionpanel.h"

#include "controlsize.h"
#include "twips.h"
#include "kitprotocol.h"
#include "linefailuretexts.h"
#include "portmapping.h"
#include "settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace mirelo {

namespace {

// The size the dialog's buttons were drawn at, in twips.
constexpr QSize buttonSize(1005, 330);

// The info label. A closing bracket may not begin a line, so a line that ends in one can run a
// character past the width it was wrapped to, and a label cuts that character off. This one
// wraps its text a character short of its width and draws it the same way it measures it, with
// room for what runs past.
class InfoLabel : public QLabel
{
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return wordWrap(); }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        return textRect(width - m.left() - m.right()).height() + m.top() + m.bottom();
    }
    // The width the text needs when wrapped to `width`: more where a word cannot be broken.
    int widthFor(int width) const
    {
        const QMargins m = contentsMargins();
        const int hang = width - wrapWidth(width);
        return std::max(width, textRect(width).width() + hang + m.left() + m.right());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QRect area = contentsRect();
        area.setWidth(wrapWidth(area.width()));
        style()->drawItemText(&painter, area, flags() | Qt::TextDontClip, palette(), isEnabled(),
                              text(), foregroundRole());
    }

private:
    int wrapWidth(int width) const
    {
        return std::max(1, width - fontMetrics().horizontalAdvance(u'）'));
    }
    int flags() const { return int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap); }
    QRect textRect(int width) const
    {
        return fontMetrics().boundingRect(QRect(0, 0, wrapWidth(width), 100000), flags(), text());
    }
};

// Why a device that is there could not be opened, and what to do when the user lacks the rights.
QString cannotOpenText(const ProbeFinding& finding)
{
    const PortAccess& access = finding.failure.access;
    if (access.denied && access.groupMayReadWrite && !access.group.isEmpty()) {
        return KitDetectionPanel::tr("開けません（使うには、グループ「%1」に参加してください）")
            .arg(access.group);
    }
    if (access.denied) {
        return KitDetectionPanel::tr("開けません（このユーザーには権限がありません）");
    }
    return KitDetectionPanel::tr("開けません（%1）").arg(lineFailureReason(finding.failure));
}

QString firmwareOf(const ProbeFinding& finding)
{
    return KitProtocol::firmwareText(finding.firmware);
}

// Why a device that is there is not taken for a kit.
QString whyNoKit(const ProbeFinding& finding)
{
    using Result = ProbeFinding::Result;
    switch (finding.result) {
    case Result::Kit:
        return firmwareOf(finding);
    case Result::NotPresent:
        return KitDetectionPanel::tr("接続されていません");
    case Result::Busy:
        return KitDetectionPanel::tr("ほかのプログラムが使用中です");
    case Result::CannotOpen:
        return cannotOpenText(finding);
    case Result::NoAnswer:
        return KitDetectionPanel::tr("応答がありません");
    case Result::ShortAnswer:
        return KitDetectionPanel::tr("応答が途中までです（%1 バイト）").arg(finding.answered);
    case Result::NotText:
        return KitDetectionPanel::tr("キットの応答ではありません");
    case Result::KeptSending:
        return KitDetectionPanel::tr("データを送り続けています（キットではありません）");
    case Result::LineError:
        return KitDetectionPanel::tr("通信エラー（%1）").arg(lineFailureReason(finding.failure));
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

KitDetectionPanel::KitDetectionPanel(const PortMapping& mapping, QWidget* parent)
    : QWidget(parent)
    , m_mapping(mapping)
    , m_lister(listSerialAdapters)
{
    setObjectName(QStringLiteral("kitDetection"));

    m_detectButton = new QPushButton(tr("検出(&D)"), this);
    m_detectButton->setObjectName(QStringLiteral("detectButton"));
    m_detectButton->setAutoDefault(false);
    fixToDesign(m_detectButton, buttonSize, textNeed(m_detectButton));
    connect(m_detectButton, &QPushButton::clicked, this, &KitDetectionPanel::detectionRequested);

    m_label = new InfoLabel(this);
    m_label->setObjectName(QStringLiteral("infoLabel"));
    // Device names and firmware texts come from outside.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setVisible(false);

    m_assignRow = new QWidget(this);
    m_assignButton = new QPushButton(m_assignRow);
    m_assignButton->setObjectName(QStringLiteral("assignButton"));
    m_assignButton->setAutoDefault(false);
    connect(m_assignButton, &QPushButton::clicked, this, &KitDetectionPanel::assignFoundKit);
    m_rememberBox = new QCheckBox(tr("記憶する"), m_assignRow);
    m_rememberBox->setObjectName(QStringLiteral("rememberBox"));
    m_rememberBox->setToolTip(tr("設定ファイルの [Ports] にも書き込み、次回も使います"));
    // One above the other: side by side they would make the dialog wider than it was drawn.
    auto* assignLayout = new QVBoxLayout(m_assignRow);
    assignLayout->setContentsMargins(0, 0, 0, 0);
    assignLayout->addWidget(m_assignButton, 0, Qt::AlignLeft);
    assignLayout->addWidget(m_rememberBox, 0, Qt::AlignLeft);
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

void KitDetectionPanel::setTextWidth(int width)
{
    m_textWidth = width;
}

// The label is as high as its text needs at its width, and wider only for a word that cannot be
// broken (a long device name): a label that wraps, in a dialog of a fixed size, does not ask for
// either by itself.
void KitDetectionPanel::showText(const QString& text)
{
    constexpr int widest = 560;
    m_label->setText(text);
    m_label->ensurePolished();
    if (m_textWidth > 0) {
        auto* label = static_cast<InfoLabel*>(m_label);
        const int width = std::min(label->widthFor(m_textWidth), std::max(widest, m_textWidth));
        m_label->setFixedWidth(width);
        m_label->setFixedHeight(m_label->heightForWidth(width));
    }
    m_label->setVisible(true);
}

int KitDetectionPanel::offeredPort() const
{
    // Never a number another kit answers behind: giving it away would lose that kit.
    if (!m_kitPorts.contains(m_selectedPort)) {
        return m_selectedPort;
    }
    for (int n = 1; n <= 4; ++n) {
        if (!m_kitPorts.contains(n)) {
            return n;
        }
    }
    return 0;
}

void KitDetectionPanel::updateAssignButton()
{
    const int port = offeredPort();
    m_assignButton->setText(tr("COM%1 に割り当てる").arg(port > 0 ? port : m_selectedPort));
    fixToDesign(m_assignButton, buttonSize, textNeed(m_assignButton));
    m_assignRow->setVisible(!m_unnumberedKit.isEmpty() && port > 0);
}

bool KitDetectionPanel::startDetection()
{
    if (m_probe.isRunning()) {
        return false;
    }
    m_unnumberedKit.clear();
    m_kitPorts.clear();
    m_assignRow->setVisible(false);
    m_detectButton->setEnabled(false);
    showText(tr("キットを探しています…"));
    m_probe.start(probeCandidates(m_mapping, m_lister()));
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

    m_kitPorts.clear();
    for (const ProbeFinding& kit : std::as_const(kits)) {
        if (kit.candidate.portNumber > 0) {
            m_kitPorts << kit.candidate.portNumber;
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
        QStringList lines{tr("キットが %1 台見つかりました。").arg(kits.size())};
        for (const ProbeFinding& kit : std::as_const(kits)) {
            lines << kitLine(kit);
        }
        text = lines.join(u'\n');
    }
    showText(text);
    if (kitPort > 0) {
        m_selectedPort = kitPort;
    }
    updateAssignButton();
    emit detectionFinished(static_cast<int>(kits.size()), kitPort);
}

void KitDetectionPanel::assignFoundKit()
{
    if (m_unnumberedKit.isEmpty() || m_probe.isRunning()) {
        return;
    }
    const QString device = m_unnumberedKit;
    const int port = offeredPort();
    if (port <= 0) {
        return;
    }
    mapPortForThisRun(port, device);
    QStringList lines{tr("COM%1 に %2 を割り当てました。").arg(port).arg(device)};
    if (m_rememberBox->isChecked()) {
        lines << (Settings().rememberPortDevice(port, device)
                      ? tr("この割り当ては設定ファイルに記憶しました。")
                      : tr("設定ファイルに書き込めないため、割り当てはこの実行の間だけです。"));
    }
    m_unnumberedKit.clear();
    // The number holds a kit now.
    m_kitPorts << port;
    m_assignRow->setVisible(false);
    showText(lines.join(u'\n'));
    emit mappingChanged();
}

} // namespace mirelo
