#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/net/HTTPConnectionHandler.h"

namespace kestrin {

// The download site: GET "/" is the page that links the last backup written;
// GET "/BACKUP/<name>" streams that one file, as an attachment; the four page
// images are served too. Nothing else under the temporary folder is reachable
// (decrypted copies, the restore folder, exports): any other path answers
// 404, and there is no folder listing. Only GET and HEAD: POST answers 405.
// One per connection, on that connection's thread.
class MyHTTPConnection : public platform::HTTPConnectionHandler {
public:
    // `backupFolder`: the folder of the last backup; `lastBackupName`: its
    // file name (user default "lastBackupName"), nullopt when none was written.
    MyHTTPConnection(std::filesystem::path backupFolder, std::optional<std::string> lastBackupName);

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBody(const std::string&, const std::string&) override { return false; }
    std::optional<platform::HTTPResponse> responseFor(const platform::HTTPRequestHead& head) override;

    // Adds the three headers every file download carries: "Content-type"
    // "application/force-download", "Content-Disposition" "attachment;
    // filename=\"<name>\"" and "Content-length".
    static void addDownloadHeaders(platform::HTTPResponse& response, const std::string& fileName);

private:
    std::filesystem::path backupFolder_;
    std::optional<std::string> lastBackupName_;
};

}  // namespace kestrin
