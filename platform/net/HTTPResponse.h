#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One answer of the embedded HTTP server: a status, header fields and either
// bytes held in memory or an open file streamed from its descriptor (the
// descriptor is owned and closed with the response). Move-only.
class HTTPResponse {
public:
    // Bytes of a page or a short text.
    static HTTPResponse data(int status, std::string body, const std::string& contentType);
    // A short text answer for a status ("404 Not Found").
    static HTTPResponse statusOnly(int status);
    // The regular file at `path`, opened read-only without following a last
    // symbolic link; nullopt when it is no regular file or cannot be opened.
    static std::optional<HTTPResponse> file(const std::filesystem::path& path);

    HTTPResponse(HTTPResponse&& other) noexcept;
    HTTPResponse& operator=(HTTPResponse&& other) noexcept;
    HTTPResponse(const HTTPResponse&) = delete;
    HTTPResponse& operator=(const HTTPResponse&) = delete;
    ~HTTPResponse();

    int status() const { return status_; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    void addHeader(std::string name, std::string value) { headers_.emplace_back(std::move(name), std::move(value)); }
    // True when a header of this name (any case) was added.
    bool hasHeader(const std::string& name) const;

    const std::string& body() const { return body_; }
    bool isFile() const { return fd_ >= 0; }
    int fileDescriptor() const { return fd_; }
    // Hands the open file over to the caller, who closes it.
    int releaseFileDescriptor() { return std::exchange(fd_, -1); }
    // The length of the body: the bytes held or the file's size.
    std::uint64_t contentLength() const { return isFile() ? fileLength_ : body_.size(); }

    static const char* reasonPhrase(int status);

private:
    HTTPResponse() = default;
    void closeFile();

    int status_ = 200;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    int fd_ = -1;
    std::uint64_t fileLength_ = 0;
};

}  // namespace platform
