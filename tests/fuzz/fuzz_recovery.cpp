// The recovery file's reader on arbitrary bytes: what a crash, a full disk, another program or
// the user may have left under its name. Besides the sanitizers' checks it asserts what the
// restore relies on: a text it accepts holds only what the grid's keys make (digits, at most
// recoveryTextLimit of them), and written again it is byte for byte what was read.
#include "recoveryfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<mirelo::GridTexts> texts = mirelo::decodeRecoveryText(bytes);
    if (!texts) {
        return 0;
    }
    for (const QString& text : *texts) {
        if (text.size() > mirelo::recoveryTextLimit) {
            __builtin_trap();
        }
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                __builtin_trap();
            }
        }
    }
    if (mirelo::encodeRecoveryText(*texts) != bytes) {
        __builtin_trap();
    }
    return 0;
}
