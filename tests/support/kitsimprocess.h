#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mirelo::test {

// The virtual kit, mirelo-kitsim, run as a real second process on a pseudo-terminal.
//
// Unless the options say otherwise it runs unpaced (--baud 0 --write-ms 0), keeps its EEPROM in
// eepromPath() and logs what it receives to receivedPath(), both in a temporary folder of its
// own; options given to start() come later on the command line and win. It ends with the test
// process in any case.
class KitSim
{
public:
    KitSim();
    ~KitSim();
    KitSim(const KitSim&) = delete;
    KitSim& operator=(const KitSim&) = delete;

    static QString program();

    // Writes the 256 bytes the kit starts with (before start()).
    bool setEeprom(const QByteArray& bytes);

    // Starts the kit and waits for its device path. False (with errorString()) when it did not.
    bool start(const QStringList& options = {});
    // With --control among the options: replaces the kit's faults with `faults` (fault options
    // as on its command line, e.g. {"--wrong-ack", "17"}; empty for none) and waits until the
    // kit has taken them. False (with errorString()) when it refused them or did not answer.
    bool setFaults(const QStringList& faults);
    // SIGTERM, then waits for it to end. Whatever it had received by then is in received().
    bool stop();
    // Waits for it to end by itself (a hang-up fault).
    bool waitForExit(int timeoutMs = 5000);
    bool isRunning() const;
    // The kit's process, for a signal to it (a pause).
    qint64 processId() const { return m_process.processId(); }

    // The name to reach the kit by: a link to its pseudo-terminal in its own folder, unless the
    // options name a link of their own (then the pseudo-terminal itself).
    QString devicePath() const { return m_devicePath; }
    // The pseudo-terminal itself, for what must not go through the kit's folder (another user
    // cannot enter it).
    QString terminalPath() const { return m_terminalPath; }
    QString eepromPath() const;
    QString receivedPath() const;
    QString linkPath() const;
    QByteArray eeprom() const;
    QByteArray received() const;
    QString errorString() const { return m_error; }
    // What the kit wrote to its standard error so far (with --verbose, one line a command).
    QByteArray standardError();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_devicePath;
    QString m_terminalPath;
    QString m_error;
    QByteArray m_stderr;
};

} // namespace mirelo::test
