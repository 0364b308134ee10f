#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/net/HTTPConnectionHandler.h"
#include "platform/net/HTTPRequestHead.h"
#include "platform/net/HTTPServer.h"

struct MHD_Connection;

namespace platform {

// One accepted connection of the embedded HTTP server: owns the site's
// handler and turns the library's calls for each request into the handler's
// hooks, within the server's bounds. Called on the connection's own thread,
// one request after the other.
class HTTPServerConnection {
public:
    HTTPServerConnection(std::unique_ptr<HTTPConnectionHandler> handler, const HTTPServer::Options& options);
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

private:
    bool begin(MHD_Connection* connection, const char* method, const char* version);
    bool finish(MHD_Connection* connection);
    bool refuse(MHD_Connection* connection, int status);
    bool answer(MHD_Connection* connection, HTTPResponse response, bool close);

    std::unique_ptr<HTTPConnectionHandler> handler_;
    HTTPServer::Options options_;
    std::string target_;
    HTTPRequestHead head_;
    bool bodyOpen_ = false;
    bool answered_ = false;
};

}  // namespace platform
