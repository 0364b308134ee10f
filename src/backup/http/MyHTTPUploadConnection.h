#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backup/http/MultipartParser.h"
#include "backup/http/UploadSpaceReservations.h"
#include "platform/net/HTTPConnectionHandler.h"

namespace kestrin {

// The upload site: GET "/" is the upload form (and the four page images are
// served); POST "/" receives one backup file as "multipart/form-data".
//
// The body is parsed with the request's boundary across chunks; the part
// that names a file is written, without its closing boundary line, to a
// hidden owner-only temporary file of the staging folder, then renamed over
// "<staging>/<name>" once the whole body was read and well-formed, and only
// then is "NewFileUploaded" posted (user info "file": the path). The name is
// the last component of the part's file name and must be a backup file name
// (UploadFileName). A body larger than the free space less a margin, less
// what the uploads under way on the other connections declared, is refused
// before it is read (413); the declared length stays reserved until the
// upload ends or fails. A malformed body (400), a wrong extension
// (415) or an upload cut short leaves nothing behind. A form sent without a
// file stores nothing and answers the page asking for a backup.
// One per connection, on that connection's thread.
class MyHTTPUploadConnection : public platform::HTTPConnectionHandler {
public:
    static constexpr const char* kNewFileUploadedNotification = "NewFileUploaded";
    static constexpr const char* kFileKey = "file";
    static constexpr const char* kUploadedInfo =
        "File has been uploaded. Please return to iPad/Iphone to finish restoring your backup";
    static constexpr const char* kPleaseUploadInfo = "Please upload your backup";
    static constexpr const char* kExtensionWarning = "File must have .vqb* extension. Please try again.";
    // Kept free on the disk beyond an upload.
    static constexpr std::uint64_t kFreeSpaceMargin = 64ULL * 1024 * 1024;

    // The bytes an upload may take now in `folder`: its free space less the margin.
    using SpaceProbe = std::function<std::uint64_t(const std::filesystem::path& folder)>;
    static std::uint64_t availableSpace(const std::filesystem::path& folder);

    // `reservations` is shared by every connection of the site.
    MyHTTPUploadConnection(std::filesystem::path stagingFolder, std::shared_ptr<UploadSpaceReservations> reservations,
                           SpaceProbe probe = availableSpace);
    ~MyHTTPUploadConnection() override;

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBody(const std::string& method, const std::string& path) override;
    int prepareForBody(const platform::HTTPRequestHead& head) override;
    void processBodyData(std::string_view chunk) override;
    void bodyDidEnd() override;
    void requestDidFail() override;
    std::optional<platform::HTTPResponse> responseFor(const platform::HTTPRequestHead& head) override;

private:
    enum class Outcome { None, Uploaded, NoFile, Refused };

    void reset();
    void partBegan(const MultipartParser::Part& part);
    void partData(std::string_view bytes);
    void discardTemporaryFile();
    bool writeBytes(std::string_view bytes);
    bool finishUpload();

    std::filesystem::path stagingFolder_;
    std::shared_ptr<UploadSpaceReservations> reservations_;
    SpaceProbe probe_;
    std::optional<UploadSpaceReservations::Reservation> reservation_;
    std::unique_ptr<MultipartParser> parser_;
    int fd_ = -1;
    std::filesystem::path temporaryPath_;
    std::optional<std::string> currentFileName_;
    bool writingPart_ = false;
    bool fileSeen_ = false;
    Outcome outcome_ = Outcome::None;
    int refusalStatus_ = 0;
    std::string refusalInfo_;
};

}  // namespace kestrin
