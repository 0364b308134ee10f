#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HTTPRequestHead.h"
#include "platform/net/HTTPResponse.h"

namespace platform {

// The hooks through which the embedded HTTP server asks a site what to do.
// The server makes one handler per connection and calls it on that
// connection's own thread only, one request after the other:
//   supportsMethod -> (expectsRequestBody -> prepareForBody ->
//   processBodyData... -> bodyDidEnd | requestDidFail) -> responseFor.
class HTTPConnectionHandler {
public:
    virtual ~HTTPConnectionHandler() = default;

    // NO answers 405.
    virtual bool supportsMethod(const std::string& method, const std::string& path) = 0;
    // Whether the request carries a body this site reads (POST and PUT by
    // default). A request that does not may still declare none.
    virtual bool expectsRequestBody(const std::string& method, const std::string& /*path*/) {
        return method == "POST" || method == "PUT";
    }
    // Before any byte of the body: 0 accepts it, any other value is the
    // status the request is refused with (the body is then not read).
    virtual int prepareForBody(const HTTPRequestHead& /*head*/) { return 0; }
    // The body's next bytes, in order; the pieces have any size.
    virtual void processBodyData(std::string_view /*chunk*/) {}
    // The whole declared body has arrived.
    virtual void bodyDidEnd() {}
    // The body stopped short (connection closed, time-out, server stopped):
    // whatever was kept of it should go.
    virtual void requestDidFail() {}
    // The answer to the request; none answers 404.
    virtual std::optional<HTTPResponse> responseFor(const HTTPRequestHead& head) = 0;
};

}  // namespace platform
