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
// same user can reach (platform::handOverSocketName()), in one message ended by a zero byte;
// the running instance answers "ok" once it has taken the request, and the second start ends.
// The message is bounded and checked like every input from outside.

// What a second start asks for: the running window to the front, and a file opened there (an
// absolute name) when it was given one; an empty name asks for the front alone.
struct HandOverRequest
{
    QString fileName;

    friend bool operator==(const HandOverRequest&, const HandOverRequest&) = default;
};

// A message is at most this long, its ending zero byte included; anything longer is refused
// unread.
inline constexpr qsizetype handOverMessageLimit = 4096;
// What the running instance sends back for a request it took.
inline constexpr char handOverAnswer[] = "ok";

// "mirelo:show" for the front alone, or "mirelo:open", a line feed and the name in UTF-8; then
// the zero byte that ends every message (no name holds one). Nothing for a name the message
// cannot carry: not absolute, holding a zero character, or too long for the limit.
std::optional<QByteArray> encodeHandOver(const HandOverRequest& request);
// The request of exactly such a message; nothing for anything else, bad UTF-8 included.
std::optional<HandOverRequest> decodeHandOver(QByteArrayView message);

// The running instance's end. Each connection may send one message, which is answered when it
// was taken, and is then closed; it is read only up to the limit and for a short time, and only
// a few connections are served at once, so that nothing another program does to the socket can
// hold or fill the program. A connection turned away gets no answer.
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
    void readMessage(QLocalSocket* socket);
    void finishConnection(QLocalSocket* socket, const std::optional<HandOverRequest>& request);

    QLocalServer* m_server = nullptr;
    int m_open = 0;
};

// How a second start's hand-over went.
struct HandOverOutcome
{
    enum class Kind
    {
        // The running instance answered that it took the request.
        Taken,
        // The message cannot carry the file name (encodeHandOver).
        NameNotCarried,
        // There is no private folder for the socket, so nothing can be listening.
        NoSocket,
        // Nothing could be reached under the name, or the message could not be sent.
        NotReached,
        // The message went, but no answer came within the time: the running instance turned it
        // away (too many connections at once) or does not take requests now.
        NotAnswered,
    };
    Kind kind = Kind::NotReached;
    // For NotReached and NotAnswered: the system's reason, when it gave one.
    QString systemError;

    bool taken() const { return kind == Kind::Taken; }
};

// The second start's end: connects, sends the message and waits for the answer, at most
// `timeoutMs` for each step. Called before any window exists, so it may block for that long.
HandOverOutcome sendHandOver(const QString& name, const HandOverRequest& request,
                             int timeoutMs = 5000);

} // namespace mirelo
