// The running instance's reader of a second start's message, on arbitrary bytes: whatever any
// program of the same user may write into the hand-over socket. Besides the sanitizers' checks
// it asserts what Open relies on: an accepted request names an absolute file (or none), holds
// no zero character, and written again it is byte for byte the message that was read.
#include "handover.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView message(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<mirelo::HandOverRequest> request = mirelo::decodeHandOver(message);
    if (!request) {
        return 0;
    }
    if (message.size() > mirelo::handOverMessageLimit) {
        __builtin_trap();
    }
    const QString& name = request->fileName;
    if (!name.isEmpty() && (!QDir::isAbsolutePath(name) || name.contains(QChar(0)))) {
        __builtin_trap();
    }
    if (mirelo::encodeHandOver(*request) != std::optional(message.toByteArray())) {
        __builtin_trap();
    }
    return 0;
}
