#include "shell/app/SingleInstance.h"

#include "platform/Log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorolocalsocket.h>
#include <qcoro/qcorotimer.h>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tamsora {

namespace {

constexpr int kMaxOpenConnections = 4;
constexpr int kConnectionLifetimeMs = 2000;

#if defined(Q_OS_WIN)
// The user's name as a tag for names that every user shares (Windows pipe names).
QString userTag()
{
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    return QString::fromLatin1(QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}
#endif

// Only a peer running as this user may talk to the server. The socket lives in a folder that
// only the user can enter; this checks the peer itself as well.
bool peerIsThisUser(QLocalSocket* socket)
{
#if defined(Q_OS_LINUX)
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;  // the pipe's access list admits only this user (UserAccessOption)
#endif
}

}  // namespace

QString SingleInstance::defaultFolder()
{
#if defined(Q_OS_WIN)
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tamsora");
#else
    // The runtime folder ($XDG_RUNTIME_DIR) belongs to the user alone (mode 0700).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? defaultFolder() : std::move(folder))
{}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

QString SingleInstance::lockFilePath() const { return QDir(folder_).filePath(QStringLiteral("tamsora-instance.lock")); }

QString SingleInstance::serverName() const
{
#if defined(Q_OS_WIN)
    return QStringLiteral("tamsora-instance-") + userTag();
#else
    return QDir(folder_).filePath(QStringLiteral("tamsora-instance.sock"));
#endif
}

bool SingleInstance::isListening() const { return server_ && server_->isListening(); }

bool SingleInstance::isFirstInstance()
{
    if (first_)
        return *first_;
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(lockFilePath());
    // 0: never treat a live holder's lock as stale; a dead holder's lock is taken over.
    lock_->setStaleLockTime(0);
    const bool locked = lock_->tryLock(0);
    if (!locked && lock_->error() == QLockFile::PermissionError) {
        // No lock can be taken here at all; run rather than refuse to start.
        logWarning(QStringLiteral("单实例锁不可用: ") + lockFilePath());
        first_ = true;
        return true;
    }
    first_ = locked;
    if (locked)
        listen();
    return locked;
}

void SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxOpenConnections);
    // We hold the lock, so a socket left behind is from an instance that is gone.
    QLocalServer::removeServer(serverName());
    if (!server_->listen(serverName())) {
        logWarning(QStringLiteral("单实例服务启动失败: ") + server_->errorString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (openConnections_ >= kMaxOpenConnections || !peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++openConnections_;
        QPointer<SingleInstance> self(this);
        auto finish = [self, socket] {
            if (socket->property("tamsoraFinished").toBool())
                return;
            socket->setProperty("tamsoraFinished", true);
            if (self)
                --self->openConnections_;
            socket->disconnectFromServer();
            socket->deleteLater();
        };
        // A peer that says nothing useful in time is dropped.
        QTimer::singleShot(kConnectionLifetimeMs, socket, finish);
        connect(socket, &QLocalSocket::disconnected, socket, finish);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, finish] {
            QByteArray buffer = socket->property("tamsoraBuffer").toByteArray();
            buffer += socket->read(kFocusRequest.size() + 1 - buffer.size());
            socket->setProperty("tamsoraBuffer", buffer);
            if (buffer.size() < kFocusRequest.size() && !buffer.contains('\n'))
                return;  // wait for the rest of the line
            if (buffer == kFocusRequest) {
                socket->write(kFocusReply);
                socket->flush();
                emit focusRequested();
            }
            finish();
        });
    }
}

QCoro::Task<std::optional<QString>> SingleInstance::requestFocus(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    QString lastError;
    // The first instance may hold the lock but not listen yet: try again until the deadline.
    for (;;) {
        socket.connectToServer(serverName());
        const auto left = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
        if (co_await qCoro(socket).waitForConnected(left))
            break;
        lastError = socket.errorString();
        socket.abort();
        if (deadline.hasExpired())
            co_return QStringLiteral("无法连接正在运行的实例: ") + lastError;
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
    socket.write(SingleInstance::kFocusRequest);
    QByteArray reply;
    while (reply.size() < kFocusReply.size() && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0) {
            const auto left = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
            if (!co_await qCoro(socket).waitForReadyRead(left))
                break;
        }
        reply += socket.read(kFocusReply.size() - reply.size());
    }
    socket.abort();
    if (reply != kFocusReply)
        co_return QStringLiteral("正在运行的实例没有应答");
    co_return std::nullopt;
}

}  // namespace tamsora
