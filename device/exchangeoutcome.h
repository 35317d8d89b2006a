#pragma once

#include "linefailure.h"
#include "pattern.h"

#include <QByteArray>
#include <QMetaType>

namespace mirelo {

// The exchanges the kit knows, by what they do.
enum class KitExchange
{
    // "V": the kit's 12-character firmware text.
    FirmwareQuery,
    // "R": the kit's 256 pattern bytes, then "@".
    ReadPattern,
    // "W" and 256 pattern bytes, each acknowledged with "w".
    WritePattern,
    // The write with every byte kitDefaultPatternByte: the kit's own pattern.
    RestoreDefault,
};

// How one exchange ended and what it brought. It says what happened, in no one's words: each
// front end puts it in its own.
struct ExchangeOutcome
{
    enum class Result
    {
        Succeeded,
        // The reply was not whole when its limit had passed: fewer than 12 or 257 bytes, or no
        // byte at all after pattern byte `done` of a write.
        NoReply,
        // A read's 257th byte was not "@". `pattern` holds the 256 bytes before it all the same.
        WrongTerminator,
        // Pattern byte `done` of a write was answered with something other than "w"; no byte
        // after it was sent.
        WrongAcknowledgement,
        // The port failed or closed, or a byte could not be sent: `lineFailure` says why.
        LineError,
        // cancel() ended it.
        Cancelled,
    };

    KitExchange exchange = KitExchange::FirmwareQuery;
    Result result = Result::Succeeded;
    // How far it got. A firmware query or a read: the bytes of the reply that had arrived (12
    // or 257 when it was whole). A write or a restore: the pattern bytes acknowledged, so a
    // write that failed failed on byte `done`, counted from 0.
    int done = 0;
    // LineError: what went wrong on the line.
    LineFailure lineFailure;
    // A firmware query that succeeded: the first 12 bytes of the reply.
    QByteArray firmware;
    // A read that succeeded or met a wrong terminator (hasPattern()): reply bytes 0 to 255.
    PatternBytes pattern{};

    bool succeeded() const { return result == Result::Succeeded; }
    // Whether `pattern` holds what the kit sent: a read whose 257 bytes all came.
    bool hasPattern() const
    {
        return exchange == KitExchange::ReadPattern &&
               (result == Result::Succeeded || result == Result::WrongTerminator);
    }
};

} // namespace mirelo

Q_DECLARE_METATYPE(mirelo::ExchangeOutcome)
