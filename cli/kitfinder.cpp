/*
 * Asks every candidate port whether a kit answers and turns the findings into text or JSON.
 * KitFinder builds the candidate list, opens one progress entry per candidate and hands the list
 * to the core's probe, whose signals then drive the progress and the end. PortProbing owns a
 * KitFinder, waits for its findings and prints them with an exit status. The free functions word a
 * single candidate or finding, and both the table and the JSON take their sentence from
 * findingText(). Nothing here blocks: results arrive through signals after start() has returned.
 */
#include "kitfinder.h"

#include "exitstatus.h"
#include "output.h"
#include "kitprotocol.h"
#include "kittexts.h"

#include <QJsonValue>

namespace mirelo::cli {

namespace {

// An empty text becomes JSON null, so a reader of the output can tell "nothing known" from a real
// value without testing for "".
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QString resultName(ProbeFinding::Result result)
{
    using Result = ProbeFinding::Result;
    switch (result) {
    case Result::Kit:
        return QStringLiteral("kit");
    case Result::NotPresent:
        return QStringLiteral("not-present");
    case Result::Busy:
        return QStringLiteral("busy");
    case Result::CannotOpen:
        return QStringLiteral("cannot-open");
    case Result::NoAnswer:
        return QStringLiteral("no-answer");
    case Result::ShortAnswer:
        return QStringLiteral("short-answer");
    case Result::NotText:
        return QStringLiteral("not-text");
    case Result::KeptSending:
        return QStringLiteral("keeps-sending");
    case Result::LineError:
        return QStringLiteral("line-error");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out a newly added result.
    return {};
}

// What the system says of the adapter: its description, maker and USB ids.
QString adapterText(const SerialAdapter& adapter)
{
    // Blank parts are left out, so the joined text has no stray commas; with nothing known it is
    // empty and print() drops the parentheses.
    QStringList details;
    for (const QString& detail : {adapter.description, adapter.manufacturer}) {
        if (!detail.trimmed().isEmpty()) {
            details << printableDeviceText(detail.trimmed());
        }
    }
    if (adapter.hasUsbIds) {
        details << QStringLiteral("USB %1").arg(usbIdText(adapter));
    }
    return details.join(QStringLiteral(", "));
}

} // namespace

QString candidateLabel(const ProbeCandidate& candidate)
{
    // The device is filled in last, so a "%1" or "%2" inside its path is not taken for a
    // placeholder.
    return candidate.portNumber > 0
               ? QStringLiteral("COM%1 (%2)").arg(candidate.portNumber).arg(candidate.device)
               : candidate.device;
}

QString findingText(const ProbeFinding& finding)
{
    using Result = ProbeFinding::Result;
    const QString limit = limitText(KitProtocol::firmwareLimitMs);
    switch (finding.result) {
    case Result::Kit:
        return QStringLiteral("kit, firmware %1").arg(KitProtocol::firmwareText(finding.firmware));
    case Result::NotPresent:
        return QStringLiteral("not present");
    case Result::Busy:
        return QStringLiteral("busy: another program is using it (not asked)");
    // A port that did not open gets the advice on access rights from cannotOpenText(), while a
    // line error further down gets the bare failure text.
    case Result::CannotOpen:
        return cannotOpenText(finding.failure);
    case Result::NoAnswer:
        return QStringLiteral("no answer within %1").arg(limit);
    case Result::ShortAnswer:
        return QStringLiteral("no kit: %1 of %2 bytes answered within %3")
            .arg(finding.answered)
            .arg(KitProtocol::firmwareLength)
            .arg(limit);
    case Result::NotText:
        return QStringLiteral("no kit: the answer is no firmware text");
    case Result::KeptSending:
        return QStringLiteral("no kit: it keeps sending by itself");
    case Result::LineError:
        return QStringLiteral("no kit: %1").arg(lineFailureText(finding.failure));
    }
    return {};
}

QJsonObject findingObject(const ProbeFinding& finding)
{
    const ProbeCandidate& c = finding.candidate;
    const SerialAdapter& a = c.adapter;
    // "result" is a fixed word for scripts, "text" the sentence for people. The two USB ids are
    // cut from usbIdText(): the first four characters are the vendor, the fifth is skipped as
    // separator, and the rest is the product.
    return {{QStringLiteral("port"), c.portNumber > 0
                                         ? QJsonValue(QStringLiteral("COM%1").arg(c.portNumber))
                                         : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("device"), c.device},
            {QStringLiteral("present"), finding.present()},
            {QStringLiteral("description"), textOrNull(printableDeviceText(a.description))},
            {QStringLiteral("manufacturer"), textOrNull(printableDeviceText(a.manufacturer))},
            {QStringLiteral("serialNumber"), textOrNull(printableDeviceText(a.serialNumber))},
            {QStringLiteral("vendorId"),
             a.hasUsbIds ? QJsonValue(usbIdText(a).left(4)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("productId"),
             a.hasUsbIds ? QJsonValue(usbIdText(a).mid(5)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("kit"), finding.isKit()},
            {QStringLiteral("firmware"),
             finding.isKit() ? QJsonValue(KitProtocol::firmwareText(finding.firmware))
                             : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("result"), resultName(finding.result)},
            {QStringLiteral("text"), findingText(finding)}};
}

KitFinder::KitFinder(Output& out, const PortMapping& mapping, QObject* parent)
    : QObject(parent)
    , m_out(out)
    , m_mapping(mapping)
{
    connect(&m_probe, &KitProbe::candidateFinished, this,
            [this](int index, const ProbeFinding& finding) {
                // The entry is full whatever the candidate's result was, since it measures the
                // asking and not success. The index must match the position in m_candidates, under
                // which start() opened the entry.
                m_out.setProgress(index, candidateLabel(finding.candidate), 1.0);
            });
    connect(&m_probe, &KitProbe::finished, this, [this](const QList<ProbeFinding>& findings) {
        // Progress ends before the signal goes out, because a slot connected to finished() may
        // print at once.
        m_out.endProgress();
        emit finished(findings);
    });
}

void KitFinder::start()
{
    m_candidates = probeCandidates(m_mapping, listSerialAdapters());
    // Entries are set up at 0 before the probe starts, so each one exists by the time its
    // candidate finishes.
    for (int i = 0; i < m_candidates.size(); ++i) {
        m_out.setProgress(i, candidateLabel(m_candidates.at(i)), 0);
    }
    m_probe.start(m_candidates);
}

PortProbing::PortProbing(Output& out, const PortMapping& mapping, QObject* parent)
    : QObject(parent)
    , m_out(out)
    , m_finder(out, mapping)
{
    connect(&m_finder, &KitFinder::finished, this, &PortProbing::print);
}

void PortProbing::start()
{
    m_finder.start();
}

void PortProbing::print(const QList<ProbeFinding>& findings)
{
    // Table rows are gathered here and written in one go after the loop, while JSON objects go out
    // one by one as the loop meets them.
    QByteArray table;
    bool anyKit = false;
    for (const ProbeFinding& finding : findings) {
        anyKit = anyKit || finding.isKit();
        if (m_out.json()) {
            m_out.result({}, findingObject(finding));
            continue;
        }
        const ProbeCandidate& c = finding.candidate;
        // The dash keeps the first column filled for a device without a COM number.
        const QString port =
            c.portNumber > 0 ? QStringLiteral("COM%1").arg(c.portNumber) : QStringLiteral("-");
        const QString adapter = adapterText(c.adapter);
        // All four texts go into a single arg() call, which replaces them in one pass, so a
        // percent sign in a device's own text cannot disturb the later columns. Without a COM
        // number and adapter details a row reads "-  /dev/ttyUSB0  not present".
        table += QStringLiteral("%1  %2  %3%4\n")
                     .arg(port, printableDeviceText(c.device), findingText(finding),
                          adapter.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(adapter))
                     .toUtf8();
    }
    if (!m_out.json()) {
        if (!anyKit) {
            table += "No kit found.\n";
        }
        m_out.data(table);
    }
    // An empty list of findings also ends here with the kit status; the table then holds just the
    // "No kit found." line, and JSON output has no objects.
    emit finished(anyKit ? exitSuccess : exitKitFailed);
}

} // namespace mirelo::cli
