#include "backup/http/MyHTTPConnection.h"

#include "backup/http/UploadFileName.h"
#include "backup/http/WifiPages.h"

namespace kestrin {

MyHTTPConnection::MyHTTPConnection(std::filesystem::path backupFolder, std::optional<std::string> lastBackupName)
    : backupFolder_(std::move(backupFolder)), lastBackupName_(std::move(lastBackupName)) {
    // A name that is no plain backup file name is never offered.
    if (lastBackupName_ && !UploadFileName::isAcceptable(*lastBackupName_)) lastBackupName_.reset();
}

bool MyHTTPConnection::supportsMethod(const std::string& method, const std::string&) {
    return method == "GET" || method == "HEAD";
}

void MyHTTPConnection::addDownloadHeaders(platform::HTTPResponse& response, const std::string& fileName) {
    // The name is a checked backup file name (no control character); quotes
    // and backslashes are escaped so that it stays one quoted string.
    std::string quoted;
    for (char c : fileName) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    response.addHeader("Content-type", "application/force-download");
    response.addHeader("Content-Disposition", "attachment; filename=\"" + quoted + "\"");
    response.addHeader("Content-length", std::to_string(response.contentLength()));
}

std::optional<platform::HTTPResponse> MyHTTPConnection::responseFor(const platform::HTTPRequestHead& head) {
    if (head.path == "/") {
        // A link is never offered, whatever it points at: only the file itself.
        std::error_code error;
        const bool offered = lastBackupName_ && std::filesystem::symlink_status(backupFolder_ / *lastBackupName_, error)
                                                        .type() == std::filesystem::file_type::regular;
        return platform::HTTPResponse::data(200, WifiPages::downloadPage(offered ? lastBackupName_ : std::nullopt),
                                            "text/html; charset=utf-8");
    }
    if (lastBackupName_ && head.path == "/" + std::string(WifiPages::kBackupFolder) + "/" + *lastBackupName_) {
        auto response = platform::HTTPResponse::file(backupFolder_ / *lastBackupName_);
        if (response) addDownloadHeaders(*response, *lastBackupName_);
        return response;
    }
    if (const auto image = WifiPages::imageForPath(head.path)) {
        auto response = platform::HTTPResponse::file(*image);
        if (response) addDownloadHeaders(*response, image->filename().string());
        return response;
    }
    return std::nullopt;
}

}  // namespace kestrin
