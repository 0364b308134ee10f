/*
 * Answers questions about one path from lstat, stat and folder listings, turns sizes and dates
 * into display text, and copies, exports or marks items. Sizes and counts over visible entries
 * recurse through one listing helper, while the full folder size walks the tree on its own and so
 * includes dot files. The two functions that ask the cloud container for something first test the
 * path against the container and then go through the registered UbiquitousItemAccess, which may be
 * absent.
 */
#include "store/NSURL+file_information.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/UbiquitousItemAccess.h"

namespace kestrin::file_information {

namespace fs = std::filesystem;
using platform::NSFileManager;

namespace {

// Describes a symbolic link itself and not its target, so the recursive functions below do not
// walk through a link to a folder.
bool lstatPath(const fs::path& url, struct stat* info) { return ::lstat(url.c_str(), info) == 0; }

platform::Date modificationOf(const struct stat& info) {
    // Adds the nanoseconds as a fraction: 10 s and 500000000 ns give 10.5.
    return platform::Date::fromTimeIntervalSince1970(static_cast<double>(info.st_mtim.tv_sec) +
                                                     static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

// The visible entries of a folder, as the listing gives them.
std::vector<fs::path> visibleEntries(const fs::path& directory) {
    std::vector<fs::path> out;
    auto names = NSFileManager::contentsOfDirectoryAtPath(directory);
    // An unreadable folder counts as empty, so a recursive sum goes on with its siblings.
    if (!names) return out;
    for (const auto& name : *names) out.push_back(directory / name);
    return out;
}

// Puts a number in place of the first printf-style placeholder of a localised
// format; the format itself is never handed to printf.
std::string fillFormat(const std::string& format, const std::string& placeholder, const std::string& value) {
    std::string out = format;
    auto at = out.find(placeholder);
    // A translation without the placeholder still shows the number, after a space.
    if (at == std::string::npos) return out + " " + value;
    out.replace(at, placeholder.size(), value);
    return out;
}

}  // namespace

bool fileExist(const fs::path& url) {
    struct stat info {};
    return !url.empty() && lstatPath(url, &info);
}

bool isDirectory(const fs::path& url) {
    struct stat info {};
    return !url.empty() && lstatPath(url, &info) && S_ISDIR(info.st_mode);
}

platform::Value attributeOfItemForKey(const fs::path& url, const std::string& key) {
    struct stat info {};
    // An empty path skips lstat, which would leave errno stale, so ENOENT is reported for it.
    if (url.empty() || !lstatPath(url, &info)) {
        ErrorManagement::silentCriticalError(NSFileManager::posixError(url.empty() ? ENOENT : errno, url),
                                             "attributeOfItemForKey");
        return {};
    }
    if (key == kNSFileSize) return platform::Value(static_cast<long long>(info.st_size));
    if (key == kNSFileModificationDate) return platform::Value(modificationOf(info));
    if (key == kNSFileType) {
        if (S_ISDIR(info.st_mode)) return platform::Value(kNSFileTypeDirectory);
        if (S_ISREG(info.st_mode)) return platform::Value(kNSFileTypeRegular);
        if (S_ISLNK(info.st_mode)) return platform::Value(kNSFileTypeSymbolicLink);
        return platform::Value(kNSFileTypeUnknown);
    }
    return {};
}

std::optional<platform::Date> modificationDate(const fs::path& url) {
    struct stat info {};
    // stat follows a symbolic link, so this is the date of the target, whereas
    // attributeOfItemForKey gives the date of the link; a dangling link has none here.
    if (url.empty() || ::stat(url.c_str(), &info) != 0) return std::nullopt;
    return modificationOf(info);
}

std::optional<std::string> localizedModificationDate(const fs::path& url) {
    platform::Value date = attributeOfItemForKey(url, kNSFileModificationDate);
    if (!date.date()) return std::nullopt;
    platform::NSDateFormatter formatter;
    formatter.setDateStyle(platform::NSDateFormatter::Style::Medium);
    formatter.setTimeStyle(platform::NSDateFormatter::Style::Short);
    return formatter.stringFromDate(*date.date());
}

bool isOlderThan(const fs::path& url, const fs::path& other) {
    auto mine = modificationDate(url);
    auto theirs = modificationDate(other);
    return mine && theirs && *theirs > *mine;
}

std::string formatSize(int64_t size) {
    // The limit lies below 1024: 1022 stays in bytes, while 1023 goes on, becomes 1023 / 1024 =
    // 0.999 and shows as 1.0 KB.
    if (size <= 1022) return fillFormat(platform::NSLocalizedString("%i bytes"), "%i", std::to_string(size));
    // Single precision, one step at a time, so the edges fall where they always did.
    const float step = 1.0f / 1024.0f;
    float value = static_cast<float>(size) * step;
    // 1047552 bytes are exactly 1023 KB and fail this test, so they become 0.999 MB and show as
    // 1.0 MB.
    if (value < 1023.0f)
        return fillFormat(platform::NSLocalizedString("%1.1f KB"), "%1.1f", fmt::format("{:.1f}", value));
    value *= step;
    if (value < 1023.0f)
        return fillFormat(platform::NSLocalizedString("%1.1f MB"), "%1.1f", fmt::format("{:.1f}", value));
    value *= step;
    return fillFormat(platform::NSLocalizedString("%1.1f GB"), "%1.1f", fmt::format("{:.1f}", value));
}

int64_t sizeInBytes(const fs::path& url) {
    struct stat info {};
    if (url.empty() || !lstatPath(url, &info)) return 0;
    if (!S_ISDIR(info.st_mode)) return static_cast<int64_t>(info.st_size);
    int64_t total = 0;
    // Adds up the entries and leaves out the st_size of the folder itself.
    for (const auto& entry : visibleEntries(url)) total += sizeInBytes(entry);
    return total;
}

int64_t getDirectoryFileSize(const fs::path& directory) {
    std::error_code ec;
    int64_t total = 0;
    // Skips folders it may not open and does not enter links to folders, so a link cannot lead the
    // walk out of the tree or round in a circle.
    fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, ec), end;
    if (ec) return 0;
    for (; it != end; it.increment(ec)) {
        // A step that fails ends the walk, and the sum so far is the answer.
        if (ec) break;
        struct stat info {};
        // Sub-folders add the st_size of their own entry, so the total can exceed sizeInBytes even
        // without dot files.
        if (lstatPath(it->path(), &info)) total += static_cast<int64_t>(info.st_size);
    }
    return total;
}

std::optional<std::string> localizedSize(const fs::path& url) {
    struct stat info {};
    if (url.empty() || !lstatPath(url, &info)) return std::nullopt;
    int64_t size = S_ISDIR(info.st_mode) ? getDirectoryFileSize(url) : static_cast<int64_t>(info.st_size);
    return formatSize(size);
}

int64_t filesCount(const fs::path& url) {
    if (!isDirectory(url)) return 0;
    int64_t count = 0;
    // One for the entry plus all below it: a folder with one file and a sub-folder of two files
    // gives 1 + (1 + 2) = 4.
    for (const auto& entry : visibleEntries(url)) count += 1 + filesCount(entry);
    return count;
}

int64_t nbFiles(const fs::path& url) {
    if (!fileExist(url)) return 0;
    if (!isDirectory(url)) return 1;
    int64_t count = 0;
    // Folders add nothing themselves: the tree that gives 4 in filesCount gives 3 here, and an
    // empty folder gives 0.
    for (const auto& entry : visibleEntries(url)) count += nbFiles(entry);
    return count;
}

bool isIniCloud(const fs::path& url) {
    auto container = EncFileManagement::diriCloudContainer();
    if (!container) return false;
    std::string last = container->filename().string();
    // A container path that ends in a slash has an empty filename, so "/a/box/" takes "box" from
    // its parent path.
    if (last.empty()) last = container->parent_path().filename().string();
    return !last.empty() && url.string().find(last) != std::string::npos;
}

bool isDownloaded(const fs::path&) { return true; }

bool downloadFileIfNotAvailable(const fs::path& url) {
    if (!isIniCloud(url)) return true;
    const auto access = UbiquitousItemAccess::registered();
    // Without the container's synchronisation only a local copy can be there.
    if (!access) return fileExist(url);
    platform::Error error;
    if (access->startDownloading(url, &error)) return true;
    ErrorManagement::silentCriticalError(error, "downloadFileIfNotAvailable");
    return false;
}

bool evictFile(const fs::path& url) {
    if (!fileExist(url) || !isIniCloud(url)) return false;
    const auto access = UbiquitousItemAccess::registered();
    if (!access) return false;
    platform::Error error;
    if (access->evict(url, &error)) return true;
    ErrorManagement::displayCriticalError(error, "evictFile");
    return false;
}

const std::vector<std::string>& ubiquitousKeys() {
    static const std::vector<std::string> keys{
        UbiquitousItemAccess::kDownloadingStatusKey, UbiquitousItemAccess::kIsDownloadingKey,
        UbiquitousItemAccess::kIsUploadedKey, UbiquitousItemAccess::kIsUploadingKey};
    return keys;
}

std::string iCloudStatus(const fs::path& url) {
    const auto access = UbiquitousItemAccess::registered();
    std::string text;
    for (const auto& key : ubiquitousKeys()) {
        // Filled beforehand, so that without a registered access there is still an error text to
        // return.
        platform::Error error = NSFileManager::posixError(ENOENT, url);
        const auto value = access ? access->resourceValue(url, key, &error) : std::nullopt;
        if (!value) return error.localizedDescription();
        text += " - " + descriptionForKey(key, *value);
    }
    return text;
}

std::string descriptionForKey(const std::string& key, const platform::Value& value) {
    std::string name = key;
    // Each word is removed wherever it occurs: "NSURLUbiquitousItemIsUploadedKey" with a true
    // value gives "IsUploaded:YES".
    for (const std::string remove : {"NSURLUbiquitousItem", "Key"}) {
        for (auto at = name.find(remove); at != std::string::npos; at = name.find(remove))
            name.erase(at, remove.size());
    }
    // A value of another kind than those below leaves the text after the colon empty.
    std::string text;
    if (value.isNumber())
        text = value.boolOr(false) ? "YES" : "FALSE";
    else if (value.string())
        text = *value.string();
    else if (value.integer())
        text = std::to_string(*value.integer());
    return name + ":" + text;
}

bool addSkipBackupAttribute(const fs::path& url) {
    if (NSFileManager::setExcludedFromBackup(url, true)) return true;
    ErrorManagement::displayCriticalErrorMessage("Unexpected Error adding nobackup attribute at URL:" + url.string());
    return false;
}

bool copyItemToURL(const fs::path& url, const fs::path& destination) {
    platform::Error error;
    if (fileExist(destination)) {
        ErrorManagement::displayCriticalError(NSFileManager::posixError(EEXIST, destination), "copyItemToURL");
        return false;
    }
    if (NSFileManager::copyItemAtPath(url, destination, &error)) return true;
    ErrorManagement::displayCriticalError(error, "copyItemToURL");
    return false;
}

bool exportToiTunesSharing(const fs::path& url) {
    auto documents = EncFileManagement::dirPublicDocument();
    if (!documents) return false;
    fs::path destination = *documents / url.filename();
    // The old file has to go first, because copyItemToURL refuses an existing destination.
    if (fileExist(destination)) {
        platform::Error error;
        if (!NSFileManager::removeItemAtPath(destination, &error)) {
            ErrorManagement::displayCriticalError(error, "copyItemToURL");
            return false;
        }
    }
    return copyItemToURL(url, destination);
}

fs::path URLAppendedByCopyIfAlreadyExisting(const fs::path& url) {
    fs::path candidate = url;
    // The name is free only at the moment of the check; nothing reserves it for the caller.
    while (fileExist(candidate)) {
        std::string extension = candidate.extension().string();
        if (!extension.empty()) extension.erase(0, 1);
        candidate = candidate.parent_path() / (candidate.stem().string() + " - Copy." + extension);
    }
    return candidate;
}

fs::path replaceURLPart(const fs::path& url, const std::string& part, const std::string& replacement) {
    std::string text = url.string();
    // An empty part is found at each position, so the loop below would not end.
    if (part.empty()) return url;
    // The search goes on behind the inserted text, so turning "a" into "aa" in "bab" gives "baab"
    // and stops.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + replacement.size()))
        text.replace(at, part.size(), replacement);
    return fs::path(text);
}

}  // namespace kestrin::file_information
