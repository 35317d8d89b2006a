#include "handover.h"

#include <QCoreApplication>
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
        return QByteArray(showMessage);
    }
    if (!QDir::isAbsolutePath(request.fileName) ||
        request.fileName.contains(QChar(0))) {
        return std::nullopt;
    }
    QByteArray message = QByteArray(openPrefix) + request.fileName.toUtf8();
    if (message.size() > handOverMessageLimit) {
        return std::nullopt;
    }
    return message;
}

std::optional<HandOverRequest> decodeHandOver(QByteArrayView message)
{
    if (message.size() > handOverMessageLimit) {
        return std::nullopt;
    }
    if (message == QByteArrayView(showMessage)) {
        return HandOverRequest{};
    }
    if (!message.startsWith(QByteArrayView(openPrefix))) {
        return std::nullopt;
    }
    const QByteArrayView name = message.sliced(qsizetype(sizeof openPrefix) - 1);
    if (name.isEmpty() || name.contains('\0')) {
        return std::nullopt;
    }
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
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= connectionLimit) {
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
        connect(timer, &QTimer::timeout, socket, [this, socket] { finishConnection(socket, false); });
        timer->start(messageTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->bytesAvailable() > handOverMessageLimit) {
                finishConnection(socket, false);
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket,
                [this, socket] { finishConnection(socket, true); });
        if (socket->state() != QLocalSocket::ConnectedState) {
            // Sent and gone before it was taken.
            finishConnection(socket, true);
        }
    }
}

void HandOverServer::finishConnection(QLocalSocket* socket, bool peerDone)
{
    if (socket->property("mireloDone").toBool()) {
        return;
    }
    socket->setProperty("mireloDone", true);
    --m_open;
    // The message is whatever came before the sender closed its end; within the limit only.
    std::optional<HandOverRequest> request;
    if (peerDone && socket->isOpen() && socket->bytesAvailable() <= handOverMessageLimit) {
        request = decodeHandOver(socket->read(handOverMessageLimit + 1));
    }
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    if (request) {
        emit requestReceived(*request);
    } else {
        emit messageRefused();
    }
}

HandOverSent sendHandOver(const QString& name, const HandOverRequest& request, int timeoutMs)
{
    const std::optional<QByteArray> message = encodeHandOver(request);
    if (!message) {
        return {false, QCoreApplication::translate("mirelo::HandOver",
                                                   "the file name cannot be handed over")};
    }
    if (name.isEmpty()) {
        return {false,
                QCoreApplication::translate("mirelo::HandOver",
                                            "there is no private folder for the hand-over socket")};
    }
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs)) {
        return {false, socket.errorString()};
    }
    if (socket.write(*message) != message->size() || !socket.waitForBytesWritten(timeoutMs)) {
        return {false, socket.errorString()};
    }
    // Closing the end is what tells the other side the message is whole.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState &&
        !socket.waitForDisconnected(timeoutMs)) {
        return {false, socket.errorString()};
    }
    return {true, {}};
}

} // namespace mirelo
