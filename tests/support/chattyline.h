#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace mirelo::test {

// A pseudo-terminal of our own with a device behind it that talks without being asked: it
// streams bytes into the line as fast as the system takes them. Later the same line can be
// handed to a virtual kit (relayTo), the way a user plugs the kit in on the port a chatty device
// used, and the program's side of the line is not opened again.
class ChattyLine
{
public:
    ChattyLine();
    ~ChattyLine();
    ChattyLine(const ChattyLine&) = delete;
    ChattyLine& operator=(const ChattyLine&) = delete;

    bool isValid() const { return m_master >= 0; }
    // The device the program opens.
    QString devicePath() const { return m_path; }

    void startStreaming();
    // Stops the stream; the line stays as it is.
    void pause();
    // CPU time the device's own thread has used, in seconds.
    double deviceCpuSeconds() const;
    // Stops the stream and from then on passes bytes both ways between the line and the device
    // `kitDevice` (a virtual kit's).
    bool relayTo(const QString& kitDevice);

    // Bytes streamed so far.
    qint64 streamed() const { return m_streamed.load(); }
    // Whether the device is waiting now for the line to take more: the system holds it back.
    bool isHeldBack() const { return m_heldBack.load(); }

private:
    enum class Mode
    {
        Idle,
        Streaming,
        Relaying,
        Ending,
    };
    void run();
    void setMode(Mode mode);

    int m_master = -1;
    int m_kit = -1;
    int m_wake[2] = {-1, -1};
    QString m_path;
    std::atomic<Mode> m_mode{Mode::Idle};
    std::atomic<qint64> m_streamed{0};
    std::atomic<bool> m_heldBack{false};
    std::thread m_thread;
};

} // namespace mirelo::test
