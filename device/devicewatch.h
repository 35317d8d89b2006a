#pragma once

#include "portmapping.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

namespace mirelo {

// Tells when the devices a kit search looks at may have changed: a device behind COM1 to COM4
// or one named in MIRELO_PROBE_DEVICES (or given with watchDevices()) came, went or now leads
// somewhere else, or the system's folder of devices changed, where an adapter plugged in or
// pulled out adds or removes a node. A look costs a few file lookups and never walks the
// system's list of serial ports, and looks come at most once per interval. Where the system
// tells of changes in those folders, a notice brings the look at once (or as soon as the
// interval allows), and a look without one comes only every few seconds, for what no folder
// tells (a COM number given another device); elsewhere a look comes every interval.
class DeviceWatch : public QObject
{
    Q_OBJECT
public:
    explicit DeviceWatch(QObject* parent = nullptr);
    ~DeviceWatch() override;

    // Looks at once, and then as described until stop(); nothing runs while stopped.
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Which devices COM1 to COM4 stand for.
    void setPortMapping(const PortMapping& mapping) { m_mapping = mapping; }

    // Devices to watch besides the usual ones (those of the last search, say).
    void watchDevices(const QStringList& devices);

    static constexpr int intervalMs = 1000;
    // The look without a notice, while the folders' notices come.
    static constexpr int unnoticedIntervalMs = 5000;

signals:
    // Something changed since the last look (the first look always tells).
    void devicesChanged();

private:
    void look();
    void lookSoon();
    QStringList state() const;
    QStringList watchedDevices() const;
    void followFolders(const QStringList& devices);
    void updateInterval();

    QTimer* m_timer = nullptr;
    QTimer* m_soon = nullptr;
    QFileSystemWatcher* m_folders = nullptr;
    QElapsedTimer m_lastLook;
    QStringList m_state;
    QStringList m_extra;
    PortMapping m_mapping;
    bool m_running = false;
    // Every folder that should be is followed by the system's notices.
    bool m_following = false;
};

} // namespace mirelo
