#include "platform/window/WindowPublisher.h"

#include "platform/window/MessageFrame.h"
#include "platform/window/RuntimeFolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::window::detail {

// State the connections' handlers share with the publisher (window thread only).
struct WindowPublisher::Shared {
    bool alive = true;
    int handling = 0;     // frame handlers running now (one may destroy the window)
    int connections = 0;
};

namespace {

// A peer of the same user gets this many connections at once; more are closed at once.
constexpr int kMaxConnections = 64;

std::mutex g_keysMutex;
std::set<std::string> g_publishedKeys;  // what this process publishes now

enum class LockResult { Taken, HeldElsewhere, Failed };

LockResult TakeLock(const std::string& path, int* fd)
{
    *fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (*fd < 0)
        return LockResult::Failed;
    if (flock(*fd, LOCK_EX | LOCK_NB) == 0)
        return LockResult::Taken;
    int error = errno;
    close(*fd);
    *fd = -1;
    return error == EWOULDBLOCK ? LockResult::HeldElsewhere : LockResult::Failed;
}

// Messages whose lParam is a pointer inside the receiving process (the creation data, a timer
// procedure) would make the window follow a number from outside: they are refused.
bool AcceptedFromOutside(UINT message)
{
    return message != WM_CREATE && message != WM_TIMER;
}

void HandleFrame(HWND window, const MessageFrame& frame, QLocalSocket* socket)
{
    bool accepted = AcceptedFromOutside(frame.message);
    if (frame.kind == MessageFrame::Kind::Post) {
        if (accepted)
            PostMessageA(window, frame.message, frame.wParam, frame.lParam);
        return;
    }
    LRESULT result = accepted ? SendMessageA(window, frame.message, frame.wParam, frame.lParam) : 0;
    auto answer = EncodeResult(result);
    socket->write(answer.data(), static_cast<qint64>(answer.size()));
    socket->flush();
}

} // namespace

std::unique_ptr<WindowPublisher> WindowPublisher::Publish(HWND window, const std::string& className,
                                                          const std::string& title, Outcome* outcome)
{
    *outcome = Outcome::Failed;
    std::string key = PublicationBase(className, title);
    if (key.empty()) {
        std::string folder, why;
        (void)UsableRuntimeFolder(&folder, &why);
        qWarning("Quorvex: the runtime folder %s cannot be used (%s); window \"%s\" is not published", folder.c_str(),
                 why.c_str(), title.c_str());
        return nullptr;
    }
    std::lock_guard lock(g_keysMutex);
    if (g_publishedKeys.count(key) != 0)
        return nullptr;  // an older window of this process has the name; FindWindowA finds it
    int lockFd = -1;
    LockResult locked = TakeLock(key + ".lock", &lockFd);
    if (locked != LockResult::Taken) {
        if (locked == LockResult::HeldElsewhere)
            *outcome = Outcome::HeldElsewhere;
        else
            qWarning("Quorvex: cannot lock %s.lock; window \"%s\" is not published", key.c_str(), title.c_str());
        return nullptr;
    }
    const QString socketPath = QString::fromStdString(key + ".sock");
    QLocalServer::removeServer(socketPath);  // left behind by a process that ended abruptly
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        qWarning("Quorvex: cannot listen on %s: %s", qUtf8Printable(socketPath), qUtf8Printable(server->errorString()));
        delete server;
        close(lockFd);
        return nullptr;
    }
    g_publishedKeys.insert(key);
    auto shared = std::make_shared<Shared>();
    Serve(window, server, shared);
    *outcome = Outcome::Published;
    return std::unique_ptr<WindowPublisher>(new WindowPublisher(key, lockFd, server, shared));
}

WindowPublisher::WindowPublisher(std::string key, int lockFd, QLocalServer* server, std::shared_ptr<Shared> shared)
    : key_(std::move(key)), lockFd_(lockFd), server_(server), shared_(std::move(shared))
{
}

WindowPublisher::~WindowPublisher()
{
    shared_->alive = false;
    server_->close();  // stops listening and removes the socket file, before the lock goes
    if (shared_->handling > 0)
        server_->deleteLater();  // a frame handler of one of its connections is on the stack
    else
        delete server_;
    close(lockFd_);
    std::lock_guard lock(g_keysMutex);
    g_publishedKeys.erase(key_);
}

void WindowPublisher::Serve(HWND window, QLocalServer* server, const std::shared_ptr<Shared>& shared)
{
    QObject::connect(server, &QLocalServer::newConnection, server, [window, server, shared] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            if (shared->connections >= kMaxConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            ++shared->connections;
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, shared] {
                --shared->connections;
                socket->deleteLater();
            });
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [window, socket, shared] {
                ++shared->handling;
                char bytes[kFrameSize];
                while (shared->alive && socket->bytesAvailable() >= static_cast<qint64>(kFrameSize)) {
                    socket->read(bytes, sizeof bytes);
                    auto frame = DecodeFrame(bytes);
                    if (!frame) {
                        socket->abort();  // not one of ours: nothing after it can be trusted
                        break;
                    }
                    HandleFrame(window, *frame, socket);
                }
                --shared->handling;
            });
        }
    });
}

} // namespace qv::window::detail
