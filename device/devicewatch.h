#pragma once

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
// system's list of serial ports; the system's notice of a change in those folders brings the
// next look forward, so a device that appears is seen at once, yet looks come at most once per
// interval.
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

    // Devices to watch besides the usual ones (those of the last search, say).
    void watchDevices(const QStringList& devices);

    static constexpr int intervalMs = 1000;

signals:
    // Something changed since the last look (the first look always tells).
    void devicesChanged();

private:
    void look();
    void lookSoon();
    QStringList state() const;
    QStringList watchedDevices() const;
    void followFolders(const QStringList& devices);

    QTimer* m_timer = nullptr;
    QTimer* m_soon = nullptr;
    QFileSystemWatcher* m_folders = nullptr;
    QElapsedTimer m_lastLook;
    QStringList m_state;
    QStringList m_extra;
    bool m_running = false;
};

} // namespace mirelo
