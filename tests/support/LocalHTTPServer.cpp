/*
 * Joins the app's embedded HTTP server to a test's handler. The server makes a Connection for its
 * hooks, which turns the request head into a Request, passes it to the owner's answer and turns
 * the Response back into the platform's form. Connections reach the owner through a plain pointer,
 * so the server must stop before the owner's other members go.
 */
#include "tests/support/LocalHTTPServer.h"

#include <algorithm>
#include <cctype>

#include "platform/net/HTTPConnectionHandler.h"
#include "platform/net/HTTPServer.h"

namespace kestrin::test {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// Each connection's hooks: any method, bodies read and dropped, the answer
// from the test's handler (one at a time), and the connection closed after it.
class LocalHTTPServer::Connection : public platform::HTTPConnectionHandler {
public:
    explicit Connection(LocalHTTPServer* owner) : owner_(owner) {}
    bool supportsMethod(const std::string&, const std::string&) override { return true; }
    std::optional<platform::HTTPResponse> responseFor(const platform::HTTPRequestHead& head) override {
        Request request;
        request.method = head.method;
        request.path = head.target;
        // Names that differ only in case share one entry, and the later value replaces the
        // earlier.
        for (const auto& [name, value] : head.headers) request.headers[lowerCase(name)] = value;
        const Response answer = owner_->answer(request);
        std::string contentType = "text/plain";
        for (const auto& [name, value] : answer.headers) {
            if (lowerCase(name) == "content-type") contentType = value;
        }
        // The content type goes in here and is left out of the loop below, so that it is not added
        // a second time.
        auto response = platform::HTTPResponse::data(answer.status, answer.body, contentType);
        for (const auto& [name, value] : answer.headers) {
            if (lowerCase(name) != "content-type") response.addHeader(name, value);
        }
        response.addHeader("Connection", "close");
        return response;
    }

private:
    LocalHTTPServer* owner_;
};

LocalHTTPServer::LocalHTTPServer(Handler handler) : handler_(std::move(handler)) {
    platform::HTTPServer::Options options;
    options.maxConnections = 32;
    server_ = std::make_unique<platform::HTTPServer>([this] { return std::make_unique<Connection>(this); }, options);
    // A failed start leaves no server: isRunning is then false and port 0.
    if (!server_->start()) server_.reset();
}

LocalHTTPServer::~LocalHTTPServer() {
    // Stops while the handler, the mutexes and the request list still exist, since answer uses
    // them.
    if (server_) server_->stop();
}

bool LocalHTTPServer::isRunning() const { return server_ && server_->isRunning(); }

int LocalHTTPServer::port() const { return server_ ? server_->port() : 0; }

std::string LocalHTTPServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

// Two mutexes keep the handler's turn apart from the list, so a handler may call requests or
// requestCount without a deadlock. It does not find its own request there yet.
LocalHTTPServer::Response LocalHTTPServer::answer(const Request& request) {
    Response response;
    {
        // The handler answers one request at a time, in the order they came.
        std::lock_guard serial(answerMutex_);
        response = handler_ ? handler_(request) : Response{404, {}, {}};
    }
    std::lock_guard lock(mutex_);
    // Recorded before the response is returned for sending, so a client that has its answer finds
    // its request counted.
    requests_.push_back(request);
    return response;
}

std::vector<LocalHTTPServer::Request> LocalHTTPServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int LocalHTTPServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // Only exact matches count: a recorded "/a?x=1" is not counted for "/a".
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const Request& r) { return r.path == path; }));
}

}  // namespace kestrin::test
