#pragma once

#include "common/appstate.h"
#include "device/kitprotocol.h"
#include "device/serialline.h"
#include "kitsimprocess.h"
#include "recordingstatus.h"

#include <QTest>

#include <memory>
#include <sys/resource.h>

namespace mirelo::test {

// A virtual kit, the port opened on it the way the port dialog configures it (through
// MIRELO_COM1), and the protocol over that port with its own table and status panel.
struct KitFixture
{
    KitSim kit;
    AppState state;
    RecordingStatus status;
    SerialLine com;
    KitProtocol protocol{com, state, status};

    // Starts the kit with `options` and opens COM1 on it.
    bool open(const QStringList& options = {})
    {
        if (!kit.start(options)) {
            qWarning("%s", qPrintable(kit.errorString()));
            return false;
        }
        qputenv("MIRELO_COM1", kit.devicePath().toLocal8Bit());
        const bool ok = com.setPortNumber(1) &&
                        com.setLineSettings(QStringLiteral("19200,n,8,1")) &&
                        com.setInputMode(SerialLine::InputBinary) &&
                        com.setHandshaking(SerialLine::NoHandshake) && com.setInputLength(0) &&
                        com.setReceiveThreshold(1) && com.discardInput() &&
                        (com.setRtsEnabled(true), true) && com.setOpen(true);
        if (!ok) {
            qWarning("%s", qPrintable(com.lastError()));
        }
        return ok;
    }

    QString panel() const { return status.text(messagePanel); }
};

inline QByteArray tableBytes(const AppState& state)
{
    return QByteArray(reinterpret_cast<const char*>(state.patternTable.data()), patternByteCount);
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

inline void fillTable(AppState& state, const QByteArray& bytes)
{
    for (int i = 0; i < patternByteCount; ++i) {
        state.patternTable[static_cast<std::size_t>(i)] = static_cast<quint8>(bytes.at(i));
    }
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
