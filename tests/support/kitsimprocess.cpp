/*
 * Starts the virtual kit as a child process and talks to it over pipes and files. start() must
 * succeed first: it takes the first line of the kit's standard output as the device path, and
 * setFaults() then writes one line to its standard input and reads one line back. EEPROM and
 * received bytes travel through files in the temporary folder, so they can be read with or without
 * a running kit.
 */
#include "kitsimprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace mirelo::test {

namespace {
// A file that is missing or cannot be opened gives the same empty result as an empty one.
QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

KitSim::KitSim()
    : m_dir(QDir::tempPath() + QStringLiteral("/mirelo-kitsim-XXXXXX"))
{}

KitSim::~KitSim()
{
    // m_process is destroyed before m_dir, so the folder goes only after the kit has ended;
    // stopping here lets it end on SIGTERM rather than be killed by QProcess's destructor.
    if (isRunning()) {
        stop();
    }
}

QString KitSim::program()
{
    return QStringLiteral(MIRELO_KITSIM_PATH);
}

QString KitSim::eepromPath() const
{
    return m_dir.filePath(QStringLiteral("eeprom.bin"));
}

QString KitSim::receivedPath() const
{
    return m_dir.filePath(QStringLiteral("received.bin"));
}

QByteArray KitSim::eeprom() const
{
    return readWhole(eepromPath());
}

QByteArray KitSim::received() const
{
    return readWhole(receivedPath());
}

bool KitSim::setEeprom(const QByteArray& bytes)
{
    QFile file(eepromPath());
    // True only when every byte was written and flushed; the length itself is not checked.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

bool KitSim::isRunning() const
{
    // A kit still starting counts as running. QProcess notices an exit only while waiting or in
    // the event loop.
    return m_process.state() != QProcess::NotRunning;
}

bool KitSim::start(const QStringList& options)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    const QStringList arguments = QStringList{QStringLiteral("--baud"),
                                              QStringLiteral("0"),
                                              QStringLiteral("--write-ms"),
                                              QStringLiteral("0"),
                                              QStringLiteral("--eeprom"),
                                              eepromPath(),
                                              QStringLiteral("--received"),
                                              receivedPath(),
                                              QStringLiteral("--exit-with-parent")} +
                                  options;
    m_process.start(program(), arguments);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program(), m_process.errorString());
        return false;
    }
    // The first line of its output is the device; it prints it before anything can go wrong
    // on the line, so a short blocking wait in the test is all that is needed.
    const QDeadlineTimer deadline(5000);
    // One read may bring only part of a line, hence the loop; each wait gets what is left of the 5
    // seconds, and a kit that exits ends it early.
    while (!m_process.canReadLine() && !deadline.hasExpired() && isRunning()) {
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (line.isEmpty()) {
        // Reading empties QProcess's buffer, so the text is kept in m_stderr, where
        // standardError() still finds it.
        m_stderr += m_process.readAllStandardError();
        m_error = QStringLiteral("%1 printed no device: %2")
                      .arg(program(), QString::fromLocal8Bit(m_stderr));
        stop();
        return false;
    }
    m_devicePath = QString::fromLocal8Bit(line);
    return true;
}

bool KitSim::setFaults(const QStringList& faults)
{
    if (!isRunning()) {
        m_error = QStringLiteral("the kit is not running");
        return false;
    }
    // The options become one line: {"--wrong-ack", "17"} is sent as "--wrong-ack 17", and an empty
    // list as a bare line end.
    m_process.write(faults.join(QLatin1Char(' ')).toLocal8Bit() + '\n');
    // The kit answers at once; a deadline only stops a wait on a kit that has gone.
    const QDeadlineTimer deadline(5000);
    while (!m_process.canReadLine() && !deadline.hasExpired() && isRunning()) {
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QByteArray answer = m_process.readLine().trimmed();
    if (answer != "ok") {
        m_error = answer.isEmpty() ? QStringLiteral("the kit did not answer")
                                   : QString::fromLocal8Bit(answer);
        return false;
    }
    return true;
}

bool KitSim::stop()
{
    if (!isRunning()) {
        return true;
    }
    m_process.terminate();
    // True needs exit code 0 within 5 seconds of the signal; a kit that had to be killed gives
    // false.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool KitSim::waitForExit(int timeoutMs)
{
    // waitForFinished() returns false for a process that has already ended, so that case is tested
    // first.
    return !isRunning() || m_process.waitForFinished(timeoutMs);
}

QByteArray KitSim::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

} // namespace mirelo::test
