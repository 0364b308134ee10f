#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrin::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: it listens on a free port of
// the loopback address, answers each request with what the handler returns
// (one request per connection, then the connection closes) and records the
// requests. It stops, and its thread ends, when the object goes.
class LocalHTTPServer {
public:
    struct Request {
        std::string method;
        std::string path;
        // Header names in lower case.
        std::map<std::string, std::string> headers;
    };
    struct Response {
        int status = 200;
        std::map<std::string, std::string> headers;
        std::string body;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LocalHTTPServer(Handler handler);
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    // False when no socket could be opened (the test should then fail).
    bool isRunning() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

    // The requests answered so far, oldest first.
    std::vector<Request> requests() const;
    // The number of requests for one path.
    int requestCount(const std::string& path) const;

private:
    void serve();
    void answer(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace kestrin::test
