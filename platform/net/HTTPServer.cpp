/*
 * Runs an embedded HTTP server on libmicrohttpd, with one thread per connection. start loads the
 * library, binds the address and registers static callbacks whose cls is the Impl.
 * connectionNotice makes an HTTPServerConnection for each new connection, and the request
 * callbacks find it again through the socket context and pass their events on. When a minimum rate
 * is set, a further thread looks for slow connections about once a second. The mutex guards the
 * connection map, the last log message and the stop flag, which these threads share.
 */
#include "platform/net/HTTPServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/HTTPServerConnection.h"
#include "platform/net/MicroHTTPDLibrary.h"
#include "platform/net/SlowConnectionPolicy.h"

namespace platform {

namespace {

constexpr const char* kDomain = "HTTPServer";

// Lets unique_ptr stop the daemon through the loaded library; library must be set whenever a
// daemon is held, since the call goes through it.
struct DaemonStop {
    const MicroHTTPDLibrary* library = nullptr;
    void operator()(MHD_Daemon* daemon) const { library->MHD_stop_daemon(daemon); }
};

HTTPServerConnection* connectionOf(const MicroHTTPDLibrary& library, MHD_Connection* connection) {
    const auto* info = library.MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<HTTPServerConnection*>(info->socket_context) : nullptr;
}

// The library reads these options as unsigned int from a variable argument list, so a larger value
// is cut to the maximum: 5000000000 becomes 4294967295 instead of wrapping to 705032704.
unsigned bounded(std::uint64_t value) {
    return static_cast<unsigned>(std::min<std::uint64_t>(value, UINT32_MAX));
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How often the slow connections are looked for besides each arrival.
constexpr std::chrono::seconds kSlowCheckPeriod{1};

}  // namespace

struct HTTPServer::Impl {
    Factory factory;
    Options options;
    // The server library, loaded by the first start.
    const MicroHTTPDLibrary* library = nullptr;
    std::unique_ptr<MHD_Daemon, DaemonStop> daemon;
    std::uint16_t boundPort = 0;
    // Not recursive: closeSlowConnections and log take it themselves, so they must be called
    // without it.
    std::mutex mutex;
    // Every open connection, owned here; the library holds a plain pointer.
    std::map<const HTTPServerConnection*, std::unique_ptr<HTTPServerConnection>> connections;
    std::string lastMessage;
    // Numbers the requests of every connection as they begin.
    std::atomic<std::uint64_t> requestOrders{0};
    // The periodic check of slow connections, while running.
    std::thread slowCheck;
    std::condition_variable slowCheckWake;
    bool slowCheckStop = false;

    bool watchesSlowConnections() const { return options.minimumRequestRate > 0; }
    // Closes the connections the policy finds too slow now. Takes the mutex.
    void closeSlowConnections();
    void startSlowCheck();
    void stopSlowCheck();

    static MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* data, std::size_t* size, void** requestMark);
    static void* requestTarget(void* cls, const char* uri, MHD_Connection* connection);
    static void requestCompleted(void* cls, MHD_Connection* connection, void** requestMark,
                                 MHD_RequestTerminationCode code);
    static void connectionNotice(void* cls, MHD_Connection* connection, void** socketContext,
                                 MHD_ConnectionNotificationCode code);
    static void log(void* cls, const char* format, va_list arguments);
};

// The library calls this several times per request, for the head, for each piece of the body and
// at its end. MHD_NO makes it close the connection.
MHD_Result HTTPServer::Impl::access(void* cls, MHD_Connection* connection, const char*, const char* method,
                                    const char* version, const char* data, std::size_t* size, void** requestMark) {
    auto* served = connectionOf(*static_cast<Impl*>(cls)->library, connection);
    if (!served) return MHD_NO;
    return served->handle(connection, method, version, data, size, requestMark) ? MHD_YES : MHD_NO;
}

// Runs before the first access call of a request, so the raw target is there when handle needs it.
// The returned null is the request mark's first value.
void* HTTPServer::Impl::requestTarget(void* cls, const char* uri, MHD_Connection* connection) {
    if (auto* served = connectionOf(*static_cast<Impl*>(cls)->library, connection)) served->setTarget(uri);
    return nullptr;
}

void HTTPServer::Impl::requestCompleted(void* cls, MHD_Connection* connection, void**,
                                        MHD_RequestTerminationCode code) {
    if (auto* served = connectionOf(*static_cast<Impl*>(cls)->library, connection)) served->requestEnded(code == MHD_REQUEST_TERMINATED_COMPLETED_OK);
}

void HTTPServer::Impl::connectionNotice(void* cls, MHD_Connection* connection, void** socketContext,
                                        MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto served = std::make_unique<HTTPServerConnection>(impl->factory ? impl->factory() : nullptr, impl->options,
                                                             *impl->library);
        // Set before the object enters the map, after which the checking thread may read it.
        if (impl->watchesSlowConnections()) {
            const auto* info = impl->library->MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info) served->watchSocket(info->connect_fd, impl->requestOrders);
        }
        *socketContext = served.get();
        {
            std::lock_guard lock(impl->mutex);
            // served.get() is read while served still owns the object: std::move only casts, and
            // the move itself happens inside emplace.
            impl->connections.emplace(served.get(), std::move(served));
        }
        // A newcomer may push the slow ones past their bound.
        if (impl->watchesSlowConnections()) impl->closeSlowConnections();
        return;
    }
    // Declared outside the locked block, so the connection and its handler are destroyed after the
    // mutex is released and cannot hold up the others.
    std::unique_ptr<HTTPServerConnection> closed;
    {
        std::lock_guard lock(impl->mutex);
        auto found = impl->connections.find(static_cast<const HTTPServerConnection*>(*socketContext));
        if (found == impl->connections.end()) return;
        closed = std::move(found->second);
        impl->connections.erase(found);
    }
    *socketContext = nullptr;
}

void HTTPServer::Impl::closeSlowConnections() {
    const SlowConnectionPolicy policy({static_cast<double>(options.requestGrace.count()), options.minimumRequestRate,
                                       options.maxSlowConnections});
    // Held from the snapshot to the last close: the end notice needs the same mutex to remove an
    // entry, so no object chosen here can be destroyed in between.
    std::lock_guard lock(mutex);
    std::vector<SlowConnectionPolicy::Watched> watched;
    watched.reserve(connections.size());
    for (const auto& [key, connection] : connections) {
        const auto progress = connection->requestProgress();
        watched.push_back({reinterpret_cast<std::uintptr_t>(key), progress.began, progress.receivedBytes,
                           progress.receiving, progress.order});
    }
    for (const std::uintptr_t id : policy.connectionsToClose(watched, options.clock())) {
        const auto found = connections.find(reinterpret_cast<const HTTPServerConnection*>(id));
        if (found != connections.end()) found->second->closeSlowConnection();
    }
}

void HTTPServer::Impl::startSlowCheck() {
    if (!watchesSlowConnections()) return;
    {
        std::lock_guard lock(mutex);
        slowCheckStop = false;
    }
    slowCheck = std::thread([this] {
        std::unique_lock lock(mutex);
        // wait_for returns the flag: false after a second without a stop, which runs a check, true
        // once stopSlowCheck has set it. The lock is released around the check because
        // closeSlowConnections takes the same mutex.
        while (!slowCheckWake.wait_for(lock, kSlowCheckPeriod, [this] { return slowCheckStop; })) {
            lock.unlock();
            closeSlowConnections();
            lock.lock();
        }
    });
}

void HTTPServer::Impl::stopSlowCheck() {
    if (!slowCheck.joinable()) return;
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so it cannot fall between the thread's test of the flag and its
        // sleep, where the wake would be missed. The join comes after the release, as the thread
        // needs the mutex to finish.
        slowCheckStop = true;
    }
    slowCheckWake.notify_all();
    slowCheck.join();
}

void HTTPServer::Impl::log(void* cls, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    auto* impl = static_cast<Impl*>(cls);
    std::lock_guard lock(impl->mutex);
    impl->lastMessage = text;
    // Trailing line ends and full stops go, since the message becomes the tail of an error text in
    // start.
    while (!impl->lastMessage.empty() && (impl->lastMessage.back() == '\n' || impl->lastMessage.back() == '.')) {
        impl->lastMessage.pop_back();
    }
}

HTTPServer::HTTPServer(Factory factory, Options options) : impl_(std::make_unique<Impl>()) {
    impl_->factory = std::move(factory);
    impl_->options = std::move(options);
    if (!impl_->options.clock) impl_->options.clock = steadySeconds;
}

// Needed before impl_ goes: the callbacks and the check hold plain pointers to it, and destroying
// a joinable thread ends the process.
HTTPServer::~HTTPServer() { stop(); }

bool HTTPServer::isRunning() const { return impl_->daemon != nullptr; }

std::uint16_t HTTPServer::port() const { return impl_->boundPort; }

bool HTTPServer::start(Error* error) {
    if (isRunning()) return true;
    std::string reason;
    const MicroHTTPDLibrary* library = MicroHTTPDLibrary::shared(&reason);
    if (!library) return fail(error, Error::withDescription(kDomain, 3, MicroHTTPDLibrary::unavailableMessage(reason)));
    // Stored before the daemon starts, since a callback may use it before MHD_start_daemon has
    // returned.
    impl_->library = library;
    const Options& options = impl_->options;
    sockaddr_storage storage{};
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ERROR_LOG;
    // Two views of one storage, which is large enough for either family; the first parse that
    // succeeds decides which is used.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, options.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(options.port);
    } else if (::inet_pton(AF_INET6, options.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(options.port);
        flags |= MHD_USE_IPv6;
    } else {
        return fail(error, Error::withDescription(kDomain, 1, "not a numeric address: " + options.address));
    }
    Impl* impl = impl_.get();
    {
        // Released again before the daemon starts, because log takes the same mutex.
        std::lock_guard lock(impl->mutex);
        impl->lastMessage.clear();
    }
    // Cleared so that a value other than 0 afterwards comes from the start, not from an earlier
    // call.
    errno = 0;
    // The socket address option overrides the port argument. The time-out is at least 1 second,
    // since 0 would mean none.
    MHD_Daemon* daemon = library->MHD_start_daemon(
        flags, options.port, nullptr, nullptr, &Impl::access, impl, MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<const sockaddr*>(&storage), MHD_OPTION_CONNECTION_LIMIT, bounded(options.maxConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, bounded(options.maxConnectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
        bounded(static_cast<std::uint64_t>(std::max<std::chrono::seconds::rep>(1, options.timeout.count()))),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(options.connectionMemory),
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::connectionNotice, impl, MHD_OPTION_NOTIFY_COMPLETED,
        &Impl::requestCompleted, impl, MHD_OPTION_URI_LOG_CALLBACK, &Impl::requestTarget, impl,
        MHD_OPTION_EXTERNAL_LOGGER, &Impl::log, impl, MHD_OPTION_END);
    // Copied at once, as the calls below may change errno.
    const int code = errno;
    if (!daemon) {
        std::string why;
        {
            std::lock_guard lock(impl->mutex);
            why = impl->lastMessage;
        }
        const std::string where = options.address + ":" + std::to_string(options.port);
        if (code != 0) {
            return fail(error, Error::withDescription(NSPOSIXErrorDomain, code,
                                                      "listen " + where + ": " + (why.empty() ? std::strerror(code) : why)));
        }
        return fail(error, Error::withDescription(kDomain, 2, "listen " + where + ": " + why));
    }
    impl->daemon = std::unique_ptr<MHD_Daemon, DaemonStop>(daemon, DaemonStop{library});
    const auto* info = library->MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    // With port 0 the system picks one, so the real port is asked of the daemon.
    impl->boundPort = info ? info->port : options.port;
    impl->startSlowCheck();
    return true;
}

void HTTPServer::stop() {
    if (!isRunning()) return;
    // The check goes first: it must not reach for a socket being closed.
    impl_->stopSlowCheck();
    // Closes the listening socket and every connection, and waits for
    // their threads; each connection's handler goes with it.
    impl_->daemon.reset();
    impl_->boundPort = 0;
    // Locked only after the reset: the closing notices take the mutex too, and the reset waits for
    // the threads that send them.
    std::lock_guard lock(impl_->mutex);
    impl_->connections.clear();
}

}  // namespace platform
