#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrin::test {

// A web site for the web engine's tests, on libmicrohttpd, listening on a
// free port of 127.0.0.1: plain HTTP, or HTTPS with a self-signed certificate
// made for the run (for "127.0.0.1", trusted by nobody). The handler answers
// each request (one at a time); requests are recorded with their headers
// (names in lower case), body and Basic credentials. Stops when the object goes.
class WebTestServer {
public:
    struct Request {
        std::string method;
        std::string path;  // without the query
        std::string query;
        std::map<std::string, std::string> headers;
        std::string body;
        std::string user;      // Basic authentication, when sent
        std::string password;
    };
    struct Response {
        int status = 200;
        std::map<std::string, std::string> headers;
        std::string body;
        // For a 401: the realm of the Basic challenge sent.
        std::string basicRealm;
    };
    using Handler = std::function<Response(const Request&)>;

    enum class Kind { Plain, TLS };

    explicit WebTestServer(Handler handler, Kind kind = Kind::Plain);
    ~WebTestServer();
    WebTestServer(const WebTestServer&) = delete;
    WebTestServer& operator=(const WebTestServer&) = delete;

    bool isRunning() const { return daemon_ != nullptr; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https for TLS) followed by the path.
    std::string url(const std::string& path) const;
    std::vector<Request> requests() const;
    int requestCount(const std::string& path) const;

    // Called by the server's thread.
    Response answer(const Request& request);

private:
    Handler handler_;
    Kind kind_;
    std::string key_;
    std::string certificate_;
    void* daemon_ = nullptr;
    int port_ = 0;
    std::mutex answerMutex_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace kestrin::test
