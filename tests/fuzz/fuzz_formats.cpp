// The strict ".bin" and ".csv" readers on arbitrary bytes: any file Open, a file from outside
// or mirelo-cli may be given under those names. Besides the sanitizers' checks it asserts what
// the editor's messages rely on: a refusal always names its kind and (for ".csv") a line and a
// column, and a pattern that was read is read the same again from what the writer makes of it
// (for ".bin", byte for byte the input).
#include "patternformats.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(const QByteArray& input, mirelo::PatternFormat format)
{
    const mirelo::PatternDecodeResult result = mirelo::decodePattern(input, format);
    if (result.ok != (result.problem == mirelo::PatternDecodeProblem::None)) {
        __builtin_trap();
    }
    // The words for a number that is wrong quote it.
    const bool quotesField = result.problem == mirelo::PatternDecodeProblem::CsvNotANumber ||
                             result.problem == mirelo::PatternDecodeProblem::CsvModeOutOfRange ||
                             result.problem == mirelo::PatternDecodeProblem::CsvTimeOutOfRange;
    if (quotesField && !result.field) {
        __builtin_trap();
    }
    if (!result.ok) {
        if (format == mirelo::PatternFormat::Csv && (result.line < 1 || result.column < 1)) {
            __builtin_trap();
        }
        return;
    }
    const QByteArray written = mirelo::encodePattern(result.pattern, format);
    if (format == mirelo::PatternFormat::Bin && written != input) {
        __builtin_trap();
    }
    const mirelo::PatternDecodeResult again = mirelo::decodePattern(written, format);
    if (!again.ok || again.pattern != result.pattern) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(input, mirelo::PatternFormat::Csv);
    check(input, mirelo::PatternFormat::Bin);
    return 0;
}
