#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/HTTPConnectionHandler.h"
#include "platform/net/HTTPServer.h"

namespace platform {

// One accepted connection of the embedded HTTP server: reads requests,
// drives the site's handler and writes the answers, within the server's
// bounds and time-outs, until the peer closes, an error or time-out ends it
// or the server shuts the socket down. Runs on its own thread; the server
// owns the socket and closes it after run().
class HTTPServerConnection {
public:
    HTTPServerConnection(int socket, std::unique_ptr<HTTPConnectionHandler> handler,
                         const HTTPServer::Options& options);
    ~HTTPServerConnection();
    HTTPServerConnection(const HTTPServerConnection&) = delete;
    HTTPServerConnection& operator=(const HTTPServerConnection&) = delete;

    void run();
    // Answers 503 at once and closes (the server is full).
    static void refuse(int socket);

private:
    enum class Read { Data, Closed, TimedOut };
    // Reads what is there, waiting at most until `deadline`.
    Read readSome(std::chrono::steady_clock::time_point deadline);
    bool serveOneRequest(std::size_t index);
    bool readBody(const HTTPRequestHead& head, std::uint64_t length);
    bool send(const HTTPResponse& response, bool headOnly, bool keepAlive);
    bool writeAll(std::string_view bytes);
    bool sendFile(int fd, std::uint64_t length);
    bool sendStatus(int status);

    int socket_;
    std::unique_ptr<HTTPConnectionHandler> handler_;
    HTTPServer::Options options_;
    std::string input_;
};

}  // namespace platform
