#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class HTTPServer;
}

namespace kestrin::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests, on the app's embedded
// server: it listens on a free port of the loopback address, answers each
// request with what the handler returns (one request per connection, then
// the connection closes; the handler is called for one request at a time)
// and records the requests. It stops, and its threads end, when the object
// goes.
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
    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

    // The requests answered so far, oldest first.
    std::vector<Request> requests() const;
    // The number of requests for one path.
    int requestCount(const std::string& path) const;

private:
    class Connection;
    Response answer(const Request& request);

    Handler handler_;
    std::mutex answerMutex_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::unique_ptr<platform::HTTPServer> server_;
};

}  // namespace kestrin::test
