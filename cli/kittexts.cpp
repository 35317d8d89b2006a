/*
 * Words the failures of a serial line and of a kit exchange, once for the shell user and once for
 * the message panel. lineFailureText() gives the bare reason, cannotOpenText() wraps it with
 * advice on access rights, and exchangeFailureText() picks between them and adds the exchange and
 * how far it got. messagePanelText() stands apart, with its own short Japanese texts that carry no
 * reason. The functions keep no state, and an empty string from them means there is nothing to
 * report.
 */
#include "kittexts.h"

#include "kitprotocol.h"

namespace mirelo::cli {

// Gives the reason alone, without saying what was being tried; callers put that in front.
// Kind::None gives an empty string.
QString lineFailureText(const LineFailure& failure)
{
    using Kind = LineFailure::Kind;
    const QString error = failure.errorName();
    switch (failure.kind) {
    case Kind::None:
        break;
    case Kind::InvalidPortNumber:
        return QStringLiteral("invalid port number %1").arg(failure.portNumber);
    case Kind::PortNumberWhileOpen:
        return QStringLiteral("the port number cannot change while the port is open");
    case Kind::DeviceWhileOpen:
        return QStringLiteral("the device cannot change while the port is open");
    case Kind::OpenRefused:
        // Busy is tested before denied access, so a port held by another program is reported as
        // such even if access is denied too. The port's own reason is added only where it differs
        // from the system's, to avoid saying the same thing twice.
        if (failure.busy) {
            return failure.portReason != failure.systemReason
                       ? QStringLiteral("%1 (%2; %3; another program is using the port)")
                             .arg(failure.systemReason, error, failure.portReason)
                       : QStringLiteral("%1 (%2; another program is using the port)")
                             .arg(failure.systemReason, error);
        }
        if (failure.access.denied && !failure.access.group.isEmpty()) {
            return QStringLiteral("%1 (%2; the device is open to the group \"%3\")")
                .arg(failure.systemReason, error, failure.access.group);
        }
        return QStringLiteral("%1 (%2)").arg(failure.systemReason, error);
    case Kind::SettingsRefused:
        return QStringLiteral("cannot apply the line settings: %1").arg(failure.systemReason);
    case Kind::NotOpen:
        return QStringLiteral("the port is not open");
    case Kind::WriteFailed:
        // The error name is added for a plain write error only; otherwise the system's reason
        // stands by itself.
        return failure.error == QSerialPort::WriteError
                   ? QStringLiteral("%1 (%2)").arg(failure.systemReason, error)
                   : failure.systemReason;
    case Kind::DeviceLost:
        return QStringLiteral("the device went away or stopped working (%1)").arg(error);
    case Kind::Closed:
        return QStringLiteral("the port was closed");
    }
    return {};
}

QString cannotOpenText(const LineFailure& failure)
{
    if (failure.kind != LineFailure::Kind::OpenRefused) {
        // The number or the device could not be set: it names nothing the line can open.
        return QStringLiteral("cannot open: no such port");
    }
    QString text = QStringLiteral("cannot open: %1").arg(lineFailureText(failure));
    const PortAccess& access = failure.access;
    // This part is added whatever reason came before it, busy included. Joining a group is
    // suggested only if that group has a name and may both read and write; otherwise joining would
    // not help, and the text just states that access is missing.
    if (access.denied) {
        text += access.groupMayReadWrite && !access.group.isEmpty()
                    ? QStringLiteral("; join the group \"%1\" to use it (then log in again)")
                          .arg(access.group)
                    : QStringLiteral("; this user may not read and write the device");
    }
    return text;
}

QString limitText(int milliseconds)
{
    // Dividing by 1000.0 keeps fractions: 1500 gives "1.5 s" and 1000 gives "1 s", where a
    // whole-number division would turn 1500 into 1.
    return QStringLiteral("%1 s").arg(milliseconds / 1000.0);
}

QString exchangeFailureText(const ExchangeOutcome& outcome)
{
    using Result = ExchangeOutcome::Result;
    if (outcome.succeeded()) {
        return {};
    }
    // Tested before the exchange is looked at: nothing was sent, so a text such as "write, byte 1"
    // would mislead.
    if (outcome.lineFailure.beforeOpen()) {
        return cannotOpenText(outcome.lineFailure);
    }
    const QString limit = limitText(KitProtocol::replyLimitMs(outcome.exchange));
    // Used for the ends that have no sentence of their own below. A cancelled exchange gets a
    // fixed word, as its reason does not come from the line failure.
    const QString why = outcome.result == Result::Cancelled ? QStringLiteral("cancelled")
                                                            : lineFailureText(outcome.lineFailure);
    switch (outcome.exchange) {
    case KitExchange::FirmwareQuery:
        if (outcome.result == Result::NoReply) {
            return QStringLiteral("no firmware text: %1 of %2 bytes within %3")
                .arg(outcome.done)
                .arg(KitProtocol::firmwareLength)
                .arg(limit);
        }
        return QStringLiteral("firmware text: %1").arg(why);
    case KitExchange::ReadPattern:
        if (outcome.result == Result::WrongTerminator) {
            return QStringLiteral("read: the reply did not end with \"@\"");
        }
        if (outcome.result == Result::NoReply) {
            return QStringLiteral("read: %1 of %2 bytes within %3")
                .arg(outcome.done)
                .arg(KitProtocol::readReplyLength)
                .arg(limit);
        }
        return QStringLiteral("read: %1").arg(why);
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        break;
    }
    // Writing and restoring share these texts. `done` counts the bytes already acknowledged, so
    // the one that failed is the next: with done at 0 it is byte 1, with done at 11 byte 12.
    const QString where =
        QStringLiteral("write, byte %1 of %2").arg(outcome.done + 1).arg(patternByteCount);
    if (outcome.result == Result::WrongAcknowledgement) {
        return QStringLiteral("%1: acknowledged with something other than \"w\"").arg(where);
    }
    if (outcome.result == Result::NoReply) {
        return QStringLiteral("%1: no acknowledgement within %2").arg(where, limit);
    }
    return QStringLiteral("%1: %2").arg(where, why);
}

QString messagePanelText(const ExchangeOutcome& outcome)
{
    using Result = ExchangeOutcome::Result;
    // A port that did not open leaves the panel text empty, and the check must come first, or the
    // switch would report it as a failed exchange.
    if (outcome.lineFailure.beforeOpen()) {
        return {};
    }
    // Only the firmware query has a text for success; a read, write or restore that succeeded
    // gives an empty string. Among failures, a wrong terminator and a wrong acknowledgement have
    // their own wording, and the others, a cancelled exchange included, share the general one of
    // their exchange.
    switch (outcome.exchange) {
    case KitExchange::FirmwareQuery:
        return outcome.succeeded()
                   ? QStringLiteral(u"ﾌｧｰﾑｳｴｱ:%1").arg(KitProtocol::firmwareText(outcome.firmware))
                   : QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗");
    case KitExchange::ReadPattern:
        if (outcome.succeeded()) {
            return {};
        }
        return outcome.result == Result::WrongTerminator
                   ? QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
                   : QStringLiteral(u"ﾃﾞｰﾀ読出し失敗");
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        break;
    }
    if (outcome.succeeded()) {
        return {};
    }
    return outcome.result == Result::WrongAcknowledgement
               ? QStringLiteral(u"ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
               : QStringLiteral(u"ﾃﾞｰﾀ書込み失敗");
}

} // namespace mirelo::cli
