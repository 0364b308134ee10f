/*
 * Builds server answers and manages the one resource they may hold, an open file descriptor. An
 * fd_ of 0 or more marks a file answer and -1 a memory one, and moving an answer hands the
 * descriptor on, so that it has one owner and is closed once.
 */
#include "platform/net/HTTPResponse.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

HTTPResponse HTTPResponse::data(int status, std::string body, const std::string& contentType) {
    HTTPResponse response;
    response.status_ = status;
    response.body_ = std::move(body);
    response.addHeader("Content-Type", contentType);
    return response;
}

HTTPResponse HTTPResponse::statusOnly(int status) {
    return data(status, std::to_string(status) + " " + reasonPhrase(status) + "\n", "text/plain; charset=utf-8");
}

std::optional<HTTPResponse> HTTPResponse::file(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of programs the process starts while the answer is sent.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // The opened descriptor is examined, not the path, so swapping the file in between cannot
    // change what is judged.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Reads of a regular file never block; the flag only kept open() from
    // waiting on a FIFO put in its place.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    HTTPResponse response;
    response.fd_ = fd;
    // The size is that at opening; later growth of the file is not seen in contentLength.
    response.fileLength_ = static_cast<std::uint64_t>(info.st_size);
    return response;
}

// The source is left with -1, so its destructor closes nothing.
HTTPResponse::HTTPResponse(HTTPResponse&& other) noexcept
    : status_(other.status_),
      headers_(std::move(other.headers_)),
      body_(std::move(other.body_)),
      fd_(std::exchange(other.fd_, -1)),
      fileLength_(other.fileLength_) {}

HTTPResponse& HTTPResponse::operator=(HTTPResponse&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed first, as its descriptor would be lost; the self check
        // keeps an answer from closing its own.
        closeFile();
        status_ = other.status_;
        headers_ = std::move(other.headers_);
        body_ = std::move(other.body_);
        fd_ = std::exchange(other.fd_, -1);
        fileLength_ = other.fileLength_;
    }
    return *this;
}

HTTPResponse::~HTTPResponse() { closeFile(); }

void HTTPResponse::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    // Reset so that a second call does nothing and cannot close a number reused since.
    fd_ = -1;
}

bool HTTPResponse::hasHeader(const std::string& name) const {
    for (const auto& [field, value] : headers_) {
        if (strcasecmp(field.c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

const char* HTTPResponse::reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        case 507: return "Insufficient Storage";
        default: return "Unknown";
    }
}

}  // namespace platform
