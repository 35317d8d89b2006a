#pragma once

#include "pattern.h"
#include "kitprotocol.h"
#include "serialline.h"
#include "exchangewait.h"
#include "kitsimprocess.h"
#include "linefailuredescription.h"

#include <QTest>

#include <memory>
#include <sys/resource.h>

namespace mirelo::test {

// A virtual kit, the port opened on it the way the port dialog configures it (through
// MIRELO_COM1), and the protocol over that port.
struct KitFixture
{
    KitSim kit;
    SerialLine com;
    KitProtocol protocol{com};

    // Starts the kit with `options` and opens COM1 on it.
    bool open(const QStringList& options = {})
    {
        if (!kit.start(options)) {
            qWarning("%s", qPrintable(kit.errorString()));
            return false;
        }
        qputenv("MIRELO_COM1", kit.devicePath().toLocal8Bit());
        const bool ok = com.setPortNumber(1) && openKitLine(com).isEmpty();
        if (!ok) {
            qWarning("%s", qPrintable(describe(com.lastFailure())));
        }
        return ok;
    }

    // The exchanges, each waited for; a refused start gives a default outcome.
    ExchangeOutcome queryFirmware()
    {
        return test::queryFirmware(protocol).value_or(ExchangeOutcome{});
    }
    ExchangeOutcome read() { return test::readPattern(protocol).value_or(ExchangeOutcome{}); }
    ExchangeOutcome write(const QByteArray& bytes);
};

inline QByteArray bytesOf(const PatternBytes& pattern)
{
    return QByteArray(reinterpret_cast<const char*>(pattern.data()), patternByteCount);
}

inline PatternBytes patternOf(const QByteArray& bytes)
{
    PatternBytes pattern{};
    for (int i = 0; i < patternByteCount; ++i) {
        pattern[static_cast<std::size_t>(i)] = static_cast<quint8>(bytes.at(i));
    }
    return pattern;
}

inline ExchangeOutcome KitFixture::write(const QByteArray& bytes)
{
    return test::writePattern(protocol, patternOf(bytes)).value_or(ExchangeOutcome{});
}

// 256 bytes that differ from their neighbours, so that a shift or a loss shows.
inline QByteArray countingPattern(int offset = 0)
{
    QByteArray bytes(patternByteCount, '\0');
    for (int i = 0; i < patternByteCount; ++i) {
        bytes[i] = static_cast<char>((i * 7 + offset) & 0xFF);
    }
    return bytes;
}

// CPU time of this process (user and system) in milliseconds.
inline qint64 cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace mirelo::test
