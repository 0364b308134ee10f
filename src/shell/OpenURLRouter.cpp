#include "shell/OpenURLRouter.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/NSURL+Utils.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "shell/AwaitingServices.h"
#include "common/DoorNotifications.h"
#include "shell/HandedOverFiles.h"
#include "store/AuthenticationManagement.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// The scheme of a URL text: what stands before the first ":".
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What a URL names as a local file.
struct FileTarget {
    // The decoded path; none for another URL or one that does not decode.
    std::optional<std::string> path;
    // The decoded path holds a NUL byte (and is none).
    bool holdsNul = false;
};

// The local path of a "file://" URL, decoded; none for any other URL. A path
// with a NUL byte is none and refused: the system calls would stop at it, on
// a file other than the one whose name is checked.
FileTarget filePath(const std::string& url) {
    constexpr std::string_view prefix = "file://";
    if (url.compare(0, prefix.size(), prefix) != 0) return {};
    std::string rest = url.substr(prefix.size());
    // "file://localhost/path" names the same file as "file:///path".
    if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
    if (rest.empty() || rest.front() != '/') return {};
    const auto end = rest.find_first_of("?#");
    if (end != std::string::npos) rest.erase(end);
    std::optional<std::string> path = Utils::percentDecoded(rest);
    if (path && path->find('\0') != std::string::npos) return {std::nullopt, true};
    return {path, false};
}

// Whether the first installation has finished.
bool isInstalled() { return platform::NSUserDefaults::standardUserDefaults()->boolForKey(kIsNotFirstLaunchKey); }

}  // namespace

std::string OpenURLRouter::redactedForLog(const std::string& url) {
    const auto cut = url.find_first_of("?#");
    if (cut == std::string::npos) return url;
    return url.substr(0, cut) + "?<redacted>";
}

bool OpenURLRouter::isAcceptableFileName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(), [](unsigned char c) { return c == '/' || c < 0x20 || c == 0x7f; });
}

OpenURLRouter::Route OpenURLRouter::openURL(const std::string& url, const std::string& sourceApplication) const {
    (void)sourceApplication;
    if (url == kPlainOpenURL) return Route::Plain;
    const std::string scheme = schemeOf(url);
    // URL schemes are compared without regard to case.
    if (lowercase(scheme) == lowercase(std::string("db-") + kDropboxAppKey)) {
        awaiting_->handleDropboxAccountLinking(url);
        return Route::DropboxLinking;
    }
    if (scheme == std::string("ha") + kCrashClientAppIdentifier) {
        awaiting_->handleCrashClientURL(url);
        return Route::CrashClient;
    }
    DDLogInfo("before openURL: {}", redactedForLog(url));
    const FileTarget target = filePath(url);
    if (target.holdsNul) {
        DDLogWarn("A handed file URL with an escaped NUL was refused");
        return Route::FileRefused;
    }
    if (const auto& path = target.path) {
        std::error_code error;
        // A link is refused where it is: what it points to was never handed over.
        if (fs::is_symlink(fs::symlink_status(*path, error))) {
            DDLogWarn("A handed file that is a symbolic link was refused");
            return Route::FileRefused;
        }
        if (fs::is_regular_file(fs::symlink_status(*path, error))) {
            const fs::path file(*path);
            const std::string name = file.filename().string();
            if (!isAcceptableFileName(name)) {
                DDLogWarn("A handed file with an unusable name was refused");
                return Route::FileRefused;
            }
            if (files_->moveFileInPrepareForImport(file.string(), name)) {
                const fs::path folder = file.parent_path();
                if (fs::is_directory(folder, error) && fs::is_empty(folder, error)) fs::remove(folder, error);
                // The vault is open, or none is installed yet (a backup is
                // then offered at the welcome): the door offers the import
                // now, not at the next unlock.
                if (AuthenticationManagement::isAuthenticated() || !isInstalled()) {
                    platform::NSNotificationCenter::defaultCenter().postNotificationName(kImportSharedItemsNotification);
                }
            }
            return Route::FileImport;
        }
    }
    awaiting_->handleSharingLink(url, [](bool isSharingLink) {
        if (isSharingLink && AuthenticationManagement::isAuthenticated()) {
            platform::NSNotificationCenter::defaultCenter().postNotificationName(kImportSharedItemsNotification);
        }
    });
    return Route::SharingLink;
}

}  // namespace kestrin
