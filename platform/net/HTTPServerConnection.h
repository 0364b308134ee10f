#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/HTTPConnectionHandler.h"
#include "platform/net/HTTPRequestHead.h"
#include "platform/net/HTTPServer.h"

struct MHD_Connection;

namespace platform {

struct MicroHTTPDLibrary;

// One accepted connection of the embedded HTTP server: owns the site's
// handler and turns the library's calls for each request into the handler's
// hooks, within the server's bounds. Called on the connection's own thread,
// one request after the other.
class HTTPServerConnection {
public:
    HTTPServerConnection(std::unique_ptr<HTTPConnectionHandler> handler, const HTTPServer::Options& options,
                         const MicroHTTPDLibrary& library);
    ~HTTPServerConnection();
    HTTPServerConnection(const HTTPServerConnection&) = delete;
    HTTPServerConnection& operator=(const HTTPServerConnection&) = delete;

    // The raw target of the request whose head is being read.
    void setTarget(const char* target);
    // One call of the library for the current request: its head (first
    // call), a piece of its body, or its end. `requestMark` is the request's
    // own slot; false drops the connection.
    bool handle(MHD_Connection* connection, const char* method, const char* version, const char* data,
                std::size_t* size, void** requestMark);
    // The request is over; `completed` is false when it was cut short.
    void requestEnded(bool completed);

    // How fast the peer sends its request, for the server's slow-connection
    // checks, timed on the options' clock. Watching starts when the socket is
    // known; `orders` numbers the requests of the whole server as they begin
    // and outlives the connection. requestProgress and closeSlowConnection
    // may be called from any thread.
    void watchSocket(int fd, std::atomic<std::uint64_t>& orders);
    struct RequestProgress {
        double began = 0;
        std::uint64_t receivedBytes = 0;
        bool receiving = false;
        std::uint64_t order = 0;
    };
    RequestProgress requestProgress() const;
    // Shuts the socket down (once): the library then closes the connection
    // as one the peer dropped, and a body under way is reported as failed.
    void closeSlowConnection();

private:
    bool begin(MHD_Connection* connection, const char* method, const char* version);
    bool finish(MHD_Connection* connection);
    bool refuse(MHD_Connection* connection, int status);
    bool answer(MHD_Connection* connection, HTTPResponse response, bool close);

    std::unique_ptr<HTTPConnectionHandler> handler_;
    HTTPServer::Options options_;
    const MicroHTTPDLibrary& library_;
    std::string target_;
    HTTPRequestHead head_;
    bool bodyOpen_ = false;
    bool answered_ = false;

    // A request begins after `bytesBefore` bytes of the connection.
    void beginWatchedRequest(std::uint64_t bytesBefore);
    std::atomic<std::uint64_t>* orders_ = nullptr;
    std::atomic<int> socket_{-1};
    std::atomic<double> requestBegan_{0};
    std::atomic<std::uint64_t> bytesBeforeRequest_{0};
    std::atomic<std::uint64_t> bodyBytes_{0};
    std::atomic<bool> answering_{false};
    std::atomic<std::uint64_t> order_{0};
    std::atomic<bool> closing_{false};
};

}  // namespace platform
