#include "devicewatch.h"

#include "serialadapters.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>

namespace mirelo {

DeviceWatch::DeviceWatch(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_soon(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("deviceLookTimer"));
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &DeviceWatch::look);
    m_soon->setSingleShot(true);
    connect(m_soon, &QTimer::timeout, this, &DeviceWatch::look);
}

DeviceWatch::~DeviceWatch() = default;

void DeviceWatch::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    m_state.clear();
    followFolders(watchedDevices());
    m_timer->start();
    look();
}

void DeviceWatch::stop()
{
    m_running = false;
    m_timer->stop();
    m_soon->stop();
    // The system's notices cost nothing, but a stopped watch holds nothing.
    delete m_folders;
    m_folders = nullptr;
}

void DeviceWatch::watchDevices(const QStringList& devices)
{
    m_extra = devices;
    if (m_running) {
        followFolders(watchedDevices());
    }
}

QStringList DeviceWatch::watchedDevices() const
{
    QStringList devices;
    for (int n = 1; n <= 4; ++n) {
        devices << m_mapping.devicePath(n);
    }
    if (const std::optional<QStringList> named = probeDevicesFromEnvironment()) {
        devices << *named;
    }
    devices << m_extra;
    devices.removeDuplicates();
    return devices;
}

QStringList DeviceWatch::state() const
{
    QStringList state;
#ifdef Q_OS_WIN
    // No folder tells of the ports there; the system's list is all there is.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        state << info.portName();
    }
#else
    state << QFileInfo(QStringLiteral("/dev")).lastModified().toString(Qt::ISODateWithMs);
#endif
    for (const QString& device : watchedDevices()) {
        // A link that now leads to another device, or a device made again under its name (a
        // kit plugged in again between two looks), is another device.
        const QFileInfo info(device);
        const QFileInfo target(info.canonicalFilePath());
        state << device << QString::number(info.exists()) << target.filePath()
              << QString::number(target.metadataChangeTime().toMSecsSinceEpoch());
    }
    return state;
}

void DeviceWatch::updateInterval()
{
    const int interval = m_following ? unnoticedIntervalMs : intervalMs;
    if (m_timer->interval() != interval) {
        m_timer->setInterval(interval);
    }
}

void DeviceWatch::followFolders(const QStringList& devices)
{
#ifdef Q_OS_WIN
    Q_UNUSED(devices);
#else
    QStringList folders{QStringLiteral("/dev")};
    // A folder that is not there yet cannot be followed; its device is looked for every
    // interval until it is.
    bool everyFolder = true;
    for (const QString& device : devices) {
        const QString folder = QFileInfo(device).absolutePath();
        if (QFileInfo(folder).isDir()) {
            folders << folder;
        } else {
            everyFolder = false;
        }
    }
    folders.removeDuplicates();
    if (!m_folders) {
        m_folders = new QFileSystemWatcher(this);
        connect(m_folders, &QFileSystemWatcher::directoryChanged, this, &DeviceWatch::lookSoon);
    }
    const QStringList followed = m_folders->directories();
    QStringList gone;
    for (const QString& folder : followed) {
        if (!folders.contains(folder)) {
            gone << folder;
        }
    }
    if (!gone.isEmpty()) {
        m_folders->removePaths(gone);
    }
    QStringList added;
    for (const QString& folder : std::as_const(folders)) {
        if (!followed.contains(folder)) {
            added << folder;
        }
    }
    // A folder the system cannot follow (no notices, too many followed) is looked at every
    // interval instead.
    if (!added.isEmpty()) {
        m_folders->addPaths(added);
    }
    const QStringList now = m_folders->directories();
    m_following = everyFolder && std::all_of(folders.cbegin(), folders.cend(),
                              [&](const QString& folder) { return now.contains(folder); });
#endif
    updateInterval();
}

void DeviceWatch::lookSoon()
{
    if (!m_running || m_soon->isActive()) {
        return;
    }
    const qint64 since = m_lastLook.isValid() ? m_lastLook.elapsed() : intervalMs;
    m_soon->start(static_cast<int>(std::max<qint64>(0, intervalMs - since)));
}

void DeviceWatch::look()
{
    if (!m_running) {
        return;
    }
    m_lastLook.start();
    // The next look without a notice counts from this one.
    m_timer->start();
    QStringList now = state();
    if (now == m_state) {
        return;
    }
    m_state = std::move(now);
    // A folder made since the last look (a link's) is followed from now on.
    followFolders(watchedDevices());
    m_timer->start();
    emit devicesChanged();
}

} // namespace mirelo
