// Saves a counting pattern to the file named on the command line and prints the result, one
// "key<TAB>value" line each. The codec test runs it as an unprivileged user to see a refusal
// that root would never meet.
#include "eepcodec.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: eep_save_probe FILE\n");
        return 2;
    }
    mirelo::PatternBytes pattern{};
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        pattern[static_cast<std::size_t>(i)] = static_cast<quint8>(i);
    }
    const mirelo::EepSaveResult result =
        mirelo::saveEepFile(QString::fromLocal8Bit(argv[1]), pattern);
    std::printf("saved\t%d\n", result.saved ? 1 : 0);
    std::printf("problem\t%d\n", int(result.problem));
    std::printf("system\t%s\n", result.systemError.toUtf8().constData());
    std::printf("kept\t%d\n", result.oldFileKept ? 1 : 0);
    return 0;
}
