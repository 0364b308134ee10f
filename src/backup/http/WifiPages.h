#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// The pages of the two transfer sites, made from the bundle's templates
// "backupDownload" and "backupUpload" (".html"), and the four images they
// use, served straight from the bundle. Missing templates give empty pages.
class WifiPages {
public:
    static constexpr const char* kDownloadTemplate = "backupDownload";
    static constexpr const char* kUploadTemplate = "backupUpload";
    static constexpr const char* kBackupFolder = "BACKUP";

    // The download page; its link names `lastBackupName` in BACKUP
    // (percent-encoded, the text HTML-escaped), none when nullopt.
    static std::string downloadPage(const std::optional<std::string>& lastBackupName);
    // The upload page with `info`, a text key ("Please upload your backup"
    // or the uploaded notice), localised.
    static std::string uploadPage(const std::string& infoKey);

    // The bundle file of a page image requested as "/<name>.png" (one of
    // "Background_Web", "KeyboardBackground", "download", "upload"), or nullopt.
    static std::optional<std::filesystem::path> imageForPath(std::string_view path);

    // Text for HTML content and attributes.
    static std::string htmlEscaped(std::string_view text);
    // Text for a string between single quotes in the page's script.
    static std::string scriptEscaped(std::string_view text);

    static std::string localized(const std::string& key);
};

}  // namespace kestrin
