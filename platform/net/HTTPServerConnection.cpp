/*
 * Translates libmicrohttpd's callbacks for one connection into calls on the site's handler and
 * queues the responses. The raw target must be stored by setTarget before handle sees the head;
 * handle then goes through begin, the body pieces and finish, and requestEnded resets the state
 * for the next request. bodyOpen_ says that the handler is still owed the outcome of a body,
 * answered_ that a response was already attempted. The atomic fields let another thread measure
 * progress and cut the connection.
 */
#include "platform/net/HTTPServerConnection.h"

#include <microhttpd.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>

#include "platform/net/HTTPRequestTarget.h"
#include "platform/net/MicroHTTPDLibrary.h"
#include "platform/net/SocketReceivedBytes.h"

namespace platform {

namespace {

// The deleter carries the function table because the library is resolved at run time. An empty
// handle never calls it, so a null `library` is fine there.
struct ResponseRelease {
    const MicroHTTPDLibrary* library = nullptr;
    void operator()(MHD_Response* response) const { library->MHD_destroy_response(response); }
};
using ResponseHandle = std::unique_ptr<MHD_Response, ResponseRelease>;

// Returning MHD_YES keeps the library iterating; a header without a value is stored as an empty
// string.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    if (key) static_cast<HTTPRequestHead*>(cls)->headers.emplace_back(key, value ? value : "");
    return MHD_YES;
}

// The library's response for ours: the bytes copied, or the file's
// descriptor handed over (the library closes it).
ResponseHandle makeResponse(const MicroHTTPDLibrary& library, HTTPResponse& response) {
    ResponseHandle made(nullptr, ResponseRelease{&library});
    if (response.isFile()) {
        const auto length = response.contentLength();
        const int fd = response.releaseFileDescriptor();
        made.reset(library.MHD_create_response_from_fd64(length, fd));
        // The library takes the descriptor over only on success, so after a failure it is still
        // ours to close.
        if (!made) ::close(fd);
    } else {
        const std::string& body = response.body();
        // The library sends after answer has returned and `response` is gone, hence the copy.
        made.reset(library.MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY));
    }
    if (!made) return made;
    // A length set by the site (same value, its own spelling) replaces the library's.
    if (response.hasHeader("Content-Length")) {
        library.MHD_set_response_options(made.get(), MHD_RF_INSANITY_HEADER_CONTENT_LENGTH, MHD_RO_END);
    }
    for (const auto& [name, value] : response.headers()) {
        // Dropping `made` here destroys the half-built response, and with it a file descriptor
        // already handed over.
        if (library.MHD_add_response_header(made.get(), name.c_str(), value.c_str()) != MHD_YES) return {};
    }
    return made;
}

}  // namespace

HTTPServerConnection::HTTPServerConnection(std::unique_ptr<HTTPConnectionHandler> handler,
                                           const HTTPServer::Options& options, const MicroHTTPDLibrary& library)
    : handler_(std::move(handler)), options_(options), library_(library) {}

HTTPServerConnection::~HTTPServerConnection() {
    // The socket may be closed already: nothing more is watched.
    orders_ = nullptr;
    requestEnded(false);
}

void HTTPServerConnection::setTarget(const char* target) { target_ = target ? target : ""; }

bool HTTPServerConnection::handle(MHD_Connection* connection, const char* method, const char* version,
                                  const char* data, std::size_t* size, void** requestMark) {
    // The library hands over an empty slot on the first call of each request; any non-null mark
    // tells the later calls apart.
    if (*requestMark == nullptr) {
        *requestMark = this;
        return begin(connection, method, version);
    }
    // Setting the size to 0 reports the piece as consumed. Pieces that arrive after an answer are
    // counted but not passed on.
    if (*size > 0) {
        bodyBytes_ += *size;
        if (bodyOpen_ && !answered_) handler_->processBodyData(std::string_view(data, *size));
        *size = 0;
        return true;
    }
    if (answered_) return true;
    return finish(connection);
}

bool HTTPServerConnection::begin(MHD_Connection* connection, const char* method, const char* version) {
    head_ = HTTPRequestHead{};
    bodyOpen_ = false;
    answered_ = false;
    if (!handler_) return refuse(connection, 503);
    head_.method = method ? method : "";
    head_.target = target_;
    head_.versionMinor = version && std::string_view(version) == MHD_HTTP_VERSION_1_0 ? 0 : 1;
    library_.MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &head_);
    if (target_.size() > options_.maxTargetLength) return refuse(connection, 414);
    const auto path = HTTPRequestTarget::decodedPath(target_);
    if (!path) return refuse(connection, 400);
    head_.path = *path;
    // Every body declares its length: no chunked bodies.
    if (head_.headerValue("Transfer-Encoding")) return refuse(connection, 501);
    if (const auto length = head_.headerValue("Content-Length")) {
        std::uint64_t value = 0;
        // The whole value must be digits that fit 64 bits: "12" passes, while "12x", "+5", an
        // empty value and an overflowing number get 400.
        const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), value);
        if (length->empty() || error != std::errc() || end != length->data() + length->size()) {
            return refuse(connection, 400);
        }
        head_.contentLength = value;
    }
    if (!handler_->supportsMethod(head_.method, head_.path)) return refuse(connection, 405);
    const std::uint64_t length = head_.contentLength.value_or(0);
    // Here a missing length and "Content-Length: 0" both pass; a length of 5 gets 413.
    if (!handler_->expectsRequestBody(head_.method, head_.path)) {
        // A body nobody reads is not skipped over: the request is refused.
        return length > 0 ? refuse(connection, 413) : true;
    }
    if (!head_.contentLength) return refuse(connection, 411);
    if (length > options_.maxBodySize) return refuse(connection, 413);
    // `refusal` is the status sent only when the handler supplies no response of its own.
    // bodyOpen_ is still false, so requestEnded won't report a failure for this body.
    if (const int refusal = handler_->prepareForBody(head_); refusal != 0) {
        // The body is left unread: the connection cannot go on.
        auto response = handler_->responseFor(head_);
        return answer(connection, response ? std::move(*response) : HTTPResponse::statusOnly(refusal), true);
    }
    bodyOpen_ = true;
    return true;
}

bool HTTPServerConnection::finish(MHD_Connection* connection) {
    if (bodyOpen_) {
        // Cleared before the hook, so a later failure to send is not reported as a failed body.
        bodyOpen_ = false;
        handler_->bodyDidEnd();
    }
    auto response = handler_->responseFor(head_);
    return answer(connection, response ? std::move(*response) : HTTPResponse::statusOnly(404), false);
}

bool HTTPServerConnection::refuse(MHD_Connection* connection, int status) {
    return answer(connection, HTTPResponse::statusOnly(status), true);
}

bool HTTPServerConnection::answer(MHD_Connection* connection, HTTPResponse response, bool close) {
    answered_ = true;
    // The request is in; sending the answer is not the peer's request.
    answering_ = true;
    if (close) response.addHeader("Connection", "close");
    const auto made = makeResponse(library_, response);
    // Queueing takes the library's own reference, so releasing `made` on return drops only ours.
    // False makes handle drop the connection.
    return made && library_.MHD_queue_response(connection, static_cast<unsigned>(response.status()), made.get()) == MHD_YES;
}

// `completed` matters only while a body is open: once bodyDidEnd has run, requestDidFail cannot
// follow for the same request.
void HTTPServerConnection::requestEnded(bool completed) {
    if (bodyOpen_ && handler_) {
        bodyOpen_ = false;
        if (!completed) handler_->requestDidFail();
    }
    bodyOpen_ = false;
    answered_ = false;
    // The next request (or the wait for it) begins now.
    if (orders_) beginWatchedRequest(socketReceivedBytes(socket_).value_or(0));
}

void HTTPServerConnection::watchSocket(int fd, std::atomic<std::uint64_t>& orders) {
    orders_ = &orders;
    socket_ = fd;
    // Every byte since the connection opened counts for its first request,
    // those that came before it was taken in too.
    beginWatchedRequest(0);
}

void HTTPServerConnection::beginWatchedRequest(std::uint64_t bytesBefore) {
    bytesBeforeRequest_ = bytesBefore;
    bodyBytes_ = 0;
    requestBegan_ = options_.clock ? options_.clock() : 0.0;
    // fetch_add returns the count before the increment: with the counter at 7 this request gets 7
    // and the next one 8, so a lower order means an earlier start.
    order_ = orders_->fetch_add(1);
    answering_ = false;
}

HTTPServerConnection::RequestProgress HTTPServerConnection::requestProgress() const {
    RequestProgress progress;
    progress.began = requestBegan_;
    progress.receiving = !answering_ && !closing_ && socket_ >= 0;
    progress.order = order_;
    const std::uint64_t before = bytesBeforeRequest_;
    if (const auto now = socketReceivedBytes(socket_)) {
        // With 4200 bytes before the request and 5000 now, 800 belong to it. A count below the
        // baseline gives 0 instead of wrapping around.
        progress.receivedBytes = *now > before ? *now - before : 0;
    } else {
        // Without the system's count, the body read so far stands for it.
        progress.receivedBytes = bodyBytes_;
    }
    return progress;
}

void HTTPServerConnection::closeSlowConnection() {
    const int fd = socket_;
    // The exchange lets one caller through. The descriptor is tested first, so a call before
    // watchSocket doesn't use up the single shutdown.
    if (fd < 0 || closing_.exchange(true)) return;
    ::shutdown(fd, SHUT_RDWR);
}

}  // namespace platform
