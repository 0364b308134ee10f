#include "platform/net/HTTPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "platform/net/HTTPServerConnection.h"

namespace platform {

namespace {

constexpr const char* kDomain = "HTTPServer";

Error posixError(const std::string& what) {
    const int code = errno;
    return Error::withDescription(NSPOSIXErrorDomain, code, what + ": " + std::strerror(code));
}

}  // namespace

struct HTTPServer::Impl {
    struct Slot {
        std::atomic<int> socket{-1};
        std::atomic<bool> finished{false};
        std::thread thread;
    };

    Factory factory;
    Options options;
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::uint16_t boundPort = 0;
    std::thread acceptThread;
    std::mutex mutex;
    std::list<std::shared_ptr<Slot>> slots;

    bool bindListener(Error* error);
    void acceptLoop();
    void reapFinished();
    std::size_t activeCount();
    void closeAll();
};

HTTPServer::HTTPServer(Factory factory, Options options) : impl_(std::make_unique<Impl>()) {
    impl_->factory = std::move(factory);
    impl_->options = std::move(options);
}

HTTPServer::~HTTPServer() { stop(); }

bool HTTPServer::isRunning() const { return impl_->listener >= 0; }

std::uint16_t HTTPServer::port() const { return impl_->boundPort; }

bool HTTPServer::start(Error* error) {
    if (isRunning()) return true;
    if (!impl_->bindListener(error)) return false;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        const auto failure = posixError("pipe");
        ::close(impl_->listener);
        impl_->listener = -1;
        impl_->boundPort = 0;
        return fail(error, failure);
    }
    impl_->wakeRead = pipeEnds[0];
    impl_->wakeWrite = pipeEnds[1];
    impl_->acceptThread = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
    return true;
}

void HTTPServer::stop() {
    if (!isRunning()) return;
    const char wake = 'x';
    (void)!::write(impl_->wakeWrite, &wake, 1);
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
    ::close(impl_->listener);
    ::close(impl_->wakeRead);
    ::close(impl_->wakeWrite);
    impl_->listener = impl_->wakeRead = impl_->wakeWrite = -1;
    impl_->boundPort = 0;
    impl_->closeAll();
}

bool HTTPServer::Impl::bindListener(Error* error) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, options.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(options.port);
        length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, options.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(options.port);
        length = sizeof(sockaddr_in6);
    } else {
        return fail(error, Error::withDescription(kDomain, 1, "not a numeric address: " + options.address));
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail(error, posixError("socket"));
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 64) != 0) {
        const auto failure = posixError("bind " + options.address + ":" + std::to_string(options.port));
        ::close(fd);
        return fail(error, failure);
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    boundPort = bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                                           : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    listener = fd;
    return true;
}

void HTTPServer::Impl::acceptLoop() {
    for (;;) {
        pollfd entries[2] = {{listener, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        const int ready = ::poll(entries, 2, 1000);
        if (ready < 0 && errno != EINTR) return;
        if (entries[1].revents != 0) return;
        reapFinished();
        if (ready <= 0 || (entries[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        const int yes = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (activeCount() >= options.maxConnections) {
            HTTPServerConnection::refuse(client);
            continue;
        }
        auto slot = std::make_shared<Slot>();
        slot->socket = client;
        std::unique_ptr<HTTPConnectionHandler> handler = factory ? factory() : nullptr;
        if (!handler) {
            HTTPServerConnection::refuse(client);
            continue;
        }
        auto connection = std::make_shared<HTTPServerConnection>(client, std::move(handler), options);
        std::lock_guard lock(mutex);
        slot->thread = std::thread([this, slot, connection] {
            connection->run();
            // The socket is closed under the lock, so that closeAll never
            // shuts down a descriptor number that was given out again.
            std::lock_guard done(mutex);
            ::close(slot->socket);
            slot->socket = -1;
            slot->finished = true;
        });
        slots.push_back(slot);
    }
}

void HTTPServer::Impl::reapFinished() {
    std::list<std::shared_ptr<Slot>> done;
    {
        std::lock_guard lock(mutex);
        for (auto it = slots.begin(); it != slots.end();) {
            if ((*it)->finished) {
                done.push_back(*it);
                it = slots.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& slot : done) {
        if (slot->thread.joinable()) slot->thread.join();
    }
}

std::size_t HTTPServer::Impl::activeCount() {
    std::lock_guard lock(mutex);
    std::size_t count = 0;
    for (const auto& slot : slots) {
        if (!slot->finished) ++count;
    }
    return count;
}

void HTTPServer::Impl::closeAll() {
    std::list<std::shared_ptr<Slot>> all;
    {
        std::lock_guard lock(mutex);
        all.swap(slots);
        // Shutting the sockets down wakes every connection out of its wait.
        for (auto& slot : all) {
            if (slot->socket >= 0) ::shutdown(slot->socket, SHUT_RDWR);
        }
    }
    for (auto& slot : all) {
        if (slot->thread.joinable()) slot->thread.join();
    }
}

}  // namespace platform
