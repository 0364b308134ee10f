/*
 * Receives one uploaded file per POST and answers with the upload page or a status. prepareForBody
 * checks the request, reserves space and builds the parser; processBodyData feeds it, and its
 * callbacks write the file part to a temporary file. bodyDidEnd then renames that file to its
 * final name and posts a notification, and responseFor turns the recorded outcome into the answer.
 * These calls must come in that order. fd_ and temporaryPath_ describe the unfinished file, and
 * each failure path discards it.
 */
#include "backup/http/MyHTTPUploadConnection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backup/http/MyHTTPConnection.h"
#include "backup/http/UploadFileName.h"
#include "backup/http/WifiPages.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"

namespace kestrin {

namespace fs = std::filesystem;

std::uint64_t MyHTTPUploadConnection::availableSpace(const fs::path& folder) {
    struct statvfs info {};
    // A failed query counts as no space, which leads to a refusal rather than to a full disk.
    if (::statvfs(folder.c_str(), &info) != 0) return 0;
    const std::uint64_t free = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    // The values are unsigned: with less free than the margin, the subtraction would wrap round to
    // a huge number.
    return free > kFreeSpaceMargin ? free - kFreeSpaceMargin : 0;
}

MyHTTPUploadConnection::MyHTTPUploadConnection(fs::path stagingFolder,
                                               std::shared_ptr<UploadSpaceReservations> reservations, SpaceProbe probe)
    : stagingFolder_(std::move(stagingFolder)), reservations_(std::move(reservations)), probe_(std::move(probe)) {}

// Removes only an unfinished upload; a stored one has already cleared temporaryPath_.
MyHTTPUploadConnection::~MyHTTPUploadConnection() { discardTemporaryFile(); }

bool MyHTTPUploadConnection::supportsMethod(const std::string& method, const std::string&) {
    return method == "GET" || method == "HEAD" || method == "POST";
}

bool MyHTTPUploadConnection::expectsRequestBody(const std::string& method, const std::string&) {
    return method == "POST";
}

// Clears everything a previous request left, so that its refusal, file name or reservation cannot
// affect the next one.
void MyHTTPUploadConnection::reset() {
    discardTemporaryFile();
    reservation_.reset();
    parser_.reset();
    currentFileName_.reset();
    writingPart_ = false;
    fileSeen_ = false;
    outcome_ = Outcome::None;
    refusalStatus_ = 0;
    refusalInfo_.clear();
}

// Gives 0 when the body may come, else the refusal status, which is also recorded so that
// bodyDidEnd and responseFor keep to it.
int MyHTTPUploadConnection::prepareForBody(const platform::HTTPRequestHead& head) {
    reset();
    auto refuse = [this](int status, std::string info) {
        outcome_ = Outcome::Refused;
        refusalStatus_ = status;
        refusalInfo_ = std::move(info);
        return status;
    };
    if (head.path != "/") return refuse(404, {});
    const auto contentType = head.headerValue("Content-Type");
    const auto boundary = contentType ? MultipartParser::boundaryFromContentType(*contentType) : std::nullopt;
    if (!boundary) return refuse(400, {});
    std::error_code error;
    fs::create_directories(stagingFolder_, error);
    ::chmod(stagingFolder_.c_str(), 0700);
    // Uploads received side by side must fit together, not each on its own.
    const std::uint64_t available = probe_ ? probe_(stagingFolder_) : 0;
    // Without a probe the space counts as 0, and without a reservations object the request is
    // refused with 413.
    reservation_ = reservations_ ? reservations_->reserve(head.contentLength.value_or(0), available) : std::nullopt;
    if (!reservation_) return refuse(413, {});
    // The callbacks hold a plain this pointer, which works because the parser belongs to this
    // object and goes with it.
    parser_ = std::make_unique<MultipartParser>(
        *boundary, MultipartParser::Callbacks{[this](const MultipartParser::Part& part) { partBegan(part); },
                                              [this](std::string_view bytes) { partData(bytes); },
                                              [this] { writingPart_ = false; }});
    return 0;
}

void MyHTTPUploadConnection::partBegan(const MultipartParser::Part& part) {
    writingPart_ = false;
    // Only the first part that names a file is kept; form fields are skipped.
    if (fileSeen_ || outcome_ == Outcome::Refused) return;
    const auto disposition = part.headerValue("Content-Disposition");
    const auto name = disposition ? UploadFileName::fromContentDisposition(*disposition) : std::nullopt;
    if (!name) return;
    // Set before the name is looked at, so an empty file field also uses up the one file: a named
    // file in a later part is skipped and the outcome is NoFile.
    fileSeen_ = true;
    if (name->empty()) return;  // a form sent without a file
    if (!UploadFileName::isAcceptable(*name)) {
        outcome_ = Outcome::Refused;
        refusalStatus_ = 415;
        refusalInfo_ = kExtensionWarning;
        return;
    }
    // Made in the staging folder itself so that the final rename stays within one file system.
    // mkostemp writes the real name over the X characters of pattern.
    std::string pattern = (stagingFolder_ / ".upload-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        DDLogError("upload: cannot create a temporary file: {}", std::strerror(errno));
        outcome_ = Outcome::Refused;
        refusalStatus_ = 507;
        return;
    }
    ::fchmod(fd, 0600);
    fd_ = fd;
    temporaryPath_ = pattern;
    currentFileName_ = *name;
    writingPart_ = true;
}

void MyHTTPUploadConnection::partData(std::string_view bytes) {
    if (!writingPart_ || fd_ < 0) return;
    if (!writeBytes(bytes)) {
        // Logged before the discard, whose close and unlink may change errno.
        DDLogError("upload: write failed: {}", std::strerror(errno));
        discardTemporaryFile();
        writingPart_ = false;
        outcome_ = Outcome::Refused;
        refusalStatus_ = 507;
    }
}

bool MyHTTPUploadConnection::writeBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked: if 4 of 10 are written, the loop goes on with the
        // other 6. An interrupted call is simply repeated.
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void MyHTTPUploadConnection::processBodyData(std::string_view chunk) {
    if (!parser_) return;
    const auto before = parser_->state();
    // Acts only on the change to Failed. No status is set here; bodyDidEnd finds the parser
    // incomplete and records 400.
    if (parser_->feed(chunk) == MultipartParser::State::Failed && before != MultipartParser::State::Failed) {
        discardTemporaryFile();
        writingPart_ = false;
    }
}

void MyHTTPUploadConnection::bodyDidEnd() {
    // Stored or not, the upload no longer needs its place: its bytes are on
    // the disk already and count in the free space itself.
    reservation_.reset();
    // Tested before the parser, since a refusal in prepareForBody leaves no parser and its own
    // status, such as 413, would otherwise become 400.
    if (outcome_ == Outcome::Refused) {
        discardTemporaryFile();
        return;
    }
    if (!parser_ || !parser_->isComplete()) {
        DDLogWarn("upload: malformed multipart body refused");
        discardTemporaryFile();
        outcome_ = Outcome::Refused;
        refusalStatus_ = 400;
        return;
    }
    // The name is set only together with an open temporary file, so past this check finishUpload
    // has a descriptor to work with.
    if (!currentFileName_) {
        outcome_ = Outcome::NoFile;
        return;
    }
    outcome_ = finishUpload() ? Outcome::Uploaded : Outcome::Refused;
    if (outcome_ == Outcome::Refused) refusalStatus_ = 500;
}

bool MyHTTPUploadConnection::finishUpload() {
    const fs::path finalPath = stagingFolder_ / *currentFileName_;
    // Flushed before the rename, so that the final name is not given to data that failed to reach
    // the disk.
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Cleared whatever close returned, so that discardTemporaryFile does not close the same number
    // again, which might by then belong to another file.
    fd_ = -1;
    // One rename: a file of the same name is replaced whole, never half-written.
    if (!synced || !closed || ::rename(temporaryPath_.c_str(), finalPath.c_str()) != 0) {
        DDLogError("upload: cannot store {}: {}", finalPath.filename().string(), std::strerror(errno));
        discardTemporaryFile();
        return false;
    }
    temporaryPath_.clear();
    platform::Value info;
    info.set(kFileKey, finalPath.string());
    // Posted only after the rename, when the path in the info already names the complete file.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kNewFileUploadedNotification, nullptr, info);
    return true;
}

void MyHTTPUploadConnection::requestDidFail() {
    // The place first: once the partial file is gone, it is free.
    reservation_.reset();
    discardTemporaryFile();
    parser_.reset();
    outcome_ = Outcome::None;
}

// May be called repeatedly and with no upload open: each half is skipped when there is nothing to
// close or remove.
void MyHTTPUploadConnection::discardTemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}

std::optional<platform::HTTPResponse> MyHTTPUploadConnection::responseFor(const platform::HTTPRequestHead& head) {
    if (head.method == "POST") {
        const Outcome outcome = outcome_;
        // The outcome is used once; a further POST answer with no new body behind it gets 400.
        outcome_ = Outcome::None;
        switch (outcome) {
            case Outcome::Uploaded:
                return platform::HTTPResponse::data(200, WifiPages::uploadPage(kUploadedInfo), "text/html; charset=utf-8");
            case Outcome::NoFile:
                return platform::HTTPResponse::data(200, WifiPages::uploadPage(kPleaseUploadInfo),
                                                    "text/html; charset=utf-8");
            case Outcome::Refused:
                // Refusals that carry a text, such as the 415 for an unacceptable name, show it on
                // the upload page; the others send the bare status.
                if (refusalInfo_.empty()) return platform::HTTPResponse::statusOnly(refusalStatus_);
                return platform::HTTPResponse::data(refusalStatus_, WifiPages::uploadPage(refusalInfo_),
                                                    "text/html; charset=utf-8");
            case Outcome::None:
                return platform::HTTPResponse::statusOnly(400);
        }
    }
    if (head.path == "/") {
        return platform::HTTPResponse::data(200, WifiPages::uploadPage(kPleaseUploadInfo), "text/html; charset=utf-8");
    }
    if (const auto image = WifiPages::imageForPath(head.path)) {
        auto response = platform::HTTPResponse::file(*image);
        if (response) MyHTTPConnection::addDownloadHeaders(*response, image->filename().string());
        return response;
    }
    return std::nullopt;
}

}  // namespace kestrin
