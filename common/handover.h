#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace mirelo {

// A second start hands its request to the running instance over a local socket that only the
// same user can reach (platform::handOverSocketName()), in one message and without an answer,
// and ends. The message is bounded and checked like every input from outside.

// What a second start asks for: the running window to the front, and a file opened there (an
// absolute name) when it was given one; an empty name asks for the front alone.
struct HandOverRequest
{
    QString fileName;

    friend bool operator==(const HandOverRequest&, const HandOverRequest&) = default;
};

// A message is at most this long; anything longer is refused unread.
inline constexpr qsizetype handOverMessageLimit = 4096;

// "mirelo:show" for the front alone, or "mirelo:open", a line feed and the name in UTF-8.
// Nothing for a name the message cannot carry: not absolute, holding a zero byte, or too long
// for the limit.
std::optional<QByteArray> encodeHandOver(const HandOverRequest& request);
// The request of exactly such a message; nothing for anything else, bad UTF-8 included.
std::optional<HandOverRequest> decodeHandOver(QByteArrayView message);

// The running instance's end. Each connection may send one message, then closes; it is read
// only up to the limit and for a short time, and only a few connections are served at once, so
// that nothing another program does to the socket can hold or fill the program.
class HandOverServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int connectionLimit = 4;
    static constexpr int messageTimeoutMs = 2000;

    explicit HandOverServer(QObject* parent = nullptr);
    ~HandOverServer() override;

    // Listens under `name`. Only the holder of the single-instance lock calls it, so whatever
    // socket is there was left by an instance that no longer runs, and is replaced.
    bool listen(const QString& name);
    QString errorString() const;
    // The name listened under, for a second start in the same process (tests).
    QString serverName() const;

signals:
    // A message that was read whole and well.
    void requestReceived(const mirelo::HandOverRequest& request);
    // A connection that sent too much, too slowly, something that is no request, or came
    // while too many were open.
    void messageRefused();

private:
    void acceptConnections();
    void finishConnection(QLocalSocket* socket, bool peerDone);

    QLocalServer* m_server = nullptr;
    int m_open = 0;
};

struct HandOverSent
{
    bool sent = false;
    // Why not, in the system's words.
    QString error;
};

// The second start's end: connects, sends the message and closes, waiting at most `timeoutMs`
// for each step. Called before any window exists, so it may block for that long.
HandOverSent sendHandOver(const QString& name, const HandOverRequest& request,
                          int timeoutMs = 5000);

} // namespace mirelo
