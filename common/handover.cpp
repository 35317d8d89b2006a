/*
 * Carries one request from a second start to the running instance and a short answer back.
 * sendHandOver() encodes the request, writes it and blocks for the answer; on the other side
 * acceptConnections() sets up the connection, readMessage() waits for the zero byte and
 * decodeHandOver() checks the content. While the server lives, an admitted connection ends in
 * finishConnection(), whichever of message, timeout or disconnect comes first. The socket property
 * mireloDone makes that happen once, which keeps m_open equal to the connections still being
 * served.
 */
#include "handover.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

namespace mirelo {

namespace {

constexpr char showMessage[] = "mirelo:show";
constexpr char openPrefix[] = "mirelo:open\n";

} // namespace

std::optional<QByteArray> encodeHandOver(const HandOverRequest& request)
{
    if (request.fileName.isEmpty()) {
        // sizeof counts the literal's own closing zero, which serves as the end of the message: 11
        // characters make 12 bytes.
        return QByteArray(showMessage, sizeof showMessage);
    }
    if (!QDir::isAbsolutePath(request.fileName) || request.fileName.contains(QChar(0))) {
        return std::nullopt;
    }
    QByteArray message = QByteArray(openPrefix) + request.fileName.toUtf8() + '\0';
    // The prefix takes 12 bytes and the ending zero one, so a name may have up to 4083 bytes in
    // UTF-8, which is fewer characters when they are not ASCII.
    if (message.size() > handOverMessageLimit) {
        return std::nullopt;
    }
    return message;
}

std::optional<HandOverRequest> decodeHandOver(QByteArrayView message)
{
    if (message.size() > handOverMessageLimit || !message.endsWith('\0')) {
        return std::nullopt;
    }
    message.chop(1);
    if (message == QByteArrayView(showMessage)) {
        return HandOverRequest{};
    }
    if (!message.startsWith(QByteArrayView(openPrefix))) {
        return std::nullopt;
    }
    // sizeof openPrefix is 13 with its closing zero; less one, it skips exactly the 12 bytes of
    // the prefix.
    const QByteArrayView name = message.sliced(qsizetype(sizeof openPrefix) - 1);
    if (name.isEmpty() || name.contains('\0')) {
        return std::nullopt;
    }
    // Stateless makes a character cut off at the end of the name an error; otherwise the decoder
    // would keep its bytes and wait for more.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString fileName = utf8(name);
    if (utf8.hasError() || !QDir::isAbsolutePath(fileName)) {
        return std::nullopt;
    }
    return HandOverRequest{fileName};
}

HandOverServer::HandOverServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // Beside the folder only this user can enter: the socket itself is this user's alone too.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandOverServer::acceptConnections);
}

HandOverServer::~HandOverServer()
{
    // The connections still open go with the server; what they say as they close is no message.
    for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>()) {
        socket->disconnect();
    }
}

bool HandOverServer::listen(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

QString HandOverServer::errorString() const
{
    return m_server->errorString();
}

QString HandOverServer::serverName() const
{
    return m_server->fullServerName();
}

void HandOverServer::acceptConnections()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied
    // each time.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= connectionLimit) {
            // No answer: the sender says that its request was not taken.
            socket->abort();
            socket->deleteLater();
            emit messageRefused();
            continue;
        }
        ++m_open;
        // One byte beyond the limit is enough to know a message is too long.
        socket->setReadBufferSize(handOverMessageLimit + 1);
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket,
                [this, socket] { finishConnection(socket, std::nullopt); });
        timer->start(messageTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
            // Gone before its message was whole.
            finishConnection(socket, std::nullopt);
        });
        // Bytes that arrived before readyRead was connected raise no further signal, so they are
        // looked for once by hand.
        readMessage(socket);
        // A peer that left before disconnected was connected is noticed here; otherwise it would
        // keep its place until the timer ran out. The socket is still valid after readMessage()
        // because deleteLater() waits for the event loop.
        if (!socket->property("mireloDone").toBool() &&
            socket->state() != QLocalSocket::ConnectedState) {
            finishConnection(socket, std::nullopt);
        }
    }
}

void HandOverServer::readMessage(QLocalSocket* socket)
{
    if (socket->property("mireloDone").toBool()) {
        return;
    }
    // peek() leaves the bytes in the socket, so a message that comes in pieces is examined from
    // its start each time.
    const QByteArray waiting = socket->peek(handOverMessageLimit + 1);
    const qsizetype end = waiting.indexOf('\0');
    if (end < 0) {
        if (waiting.size() > handOverMessageLimit) {
            finishConnection(socket, std::nullopt);
        }
        return;
    }
    // One message per connection: anything after its end makes it no request.
    if (end + 1 != socket->bytesAvailable()) {
        finishConnection(socket, std::nullopt);
        return;
    }
    finishConnection(socket, decodeHandOver(socket->readAll()));
}

void HandOverServer::finishConnection(QLocalSocket* socket,
                                      const std::optional<HandOverRequest>& request)
{
    if (socket->property("mireloDone").toBool()) {
        return;
    }
    // Marked first, because the calls below can lead back here. disconnect() then drops the
    // socket's own signals but not the timer's, whose late timeout is stopped by this mark.
    socket->setProperty("mireloDone", true);
    --m_open;
    socket->disconnect();
    if (request && socket->state() == QLocalSocket::ConnectedState) {
        // The answer goes out before the end is closed; whatever happens to it, the
        // connection ends here.
        socket->write(handOverAnswer, qsizetype(sizeof handOverAnswer) - 1);
        // This must follow the disconnect() above, which would remove it. The socket may also
        // close at once, hence the state check below; a second deleteLater() does no harm.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
        if (socket->state() == QLocalSocket::UnconnectedState) {
            socket->deleteLater();
        }
    } else {
        socket->abort();
        socket->deleteLater();
    }
    if (request) {
        // Emitted last, when the place is free again and the answer is already written, so a slow
        // slot does not keep the sender waiting for it.
        emit requestReceived(*request);
    } else {
        emit messageRefused();
    }
}

HandOverOutcome sendHandOver(const QString& name, const HandOverRequest& request, int timeoutMs)
{
    using Kind = HandOverOutcome::Kind;
    const std::optional<QByteArray> message = encodeHandOver(request);
    if (!message) {
        return {Kind::NameNotCarried, {}};
    }
    if (name.isEmpty()) {
        return {Kind::NoSocket, {}};
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) {
        return {Kind::NotReached, socket.errorString()};
    }
    if (socket.write(*message) != message->size() || !socket.waitForBytesWritten(timeoutMs)) {
        return {Kind::NotReached, socket.errorString()};
    }
    // The answer, or the end of the connection without one.
    const QByteArray answer(handOverAnswer);
    QByteArray got;
    // The answer may come in pieces; each read asks only for the bytes still lacking, and each
    // wait has the full timeout.
    while (got.size() < answer.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) {
            // A connection closed without an answer is a refusal and carries no system error; one
            // still open has timed out and does.
            const bool closed = socket.state() != QLocalSocket::ConnectedState;
            return {Kind::NotAnswered, closed ? QString() : socket.errorString()};
        }
        got += socket.read(answer.size() - got.size());
    }
    socket.abort();
    return {got == answer ? Kind::Taken : Kind::NotAnswered, {}};
}

} // namespace mirelo
