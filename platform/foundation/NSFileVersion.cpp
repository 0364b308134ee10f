/*
 * Keeps the other versions of a file as plain files in a hidden folder beside it, with the number
 * and state of each held in its name: "3.conflict" is unresolved, "3.resolved" is settled, and
 * "3.device" holds the name of the computer that saved number 3. Listing, adding and resolving all
 * work from these names, so no separate index has to be kept in step. New content is written under
 * a temporary name and renamed into place, so a listing does not show a half-written version. An
 * object holds the path of its version and follows it when setResolved renames the file.
 */
#include "platform/foundation/NSFileVersion.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kConflictSuffix = ".conflict";
constexpr const char* kResolvedSuffix = ".resolved";
constexpr const char* kDeviceSuffix = ".device";
// A device name longer than this is no name.
constexpr size_t kMaxDeviceNameBytes = 1024;

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: with a text shorter than the suffix the subtraction would
    // wrap around.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The number a version name starts with; -1 for a name that is no version.
long versionNumber(const std::string& name) {
    const auto dot = name.find('.');
    if (dot == 0 || dot == std::string::npos) return -1;
    const std::string digits = name.substr(0, dot);
    // Nine digits at most keep the value within 999999999, which fits even a 32-bit long, so stol
    // cannot throw.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return -1;
    return std::stol(digits);
}

}  // namespace

fs::path NSFileVersion::versionsFolderOfItemAtURL(const fs::path& url) {
    // "/a/notes.txt" gives "/a/.notes.txt.versions"; the leading dot keeps the folder out of
    // contentsOfDirectoryAtPath for "/a".
    return url.parent_path() / ("." + url.filename().string() + ".versions");
}

std::vector<NSFileVersion> NSFileVersion::unresolvedConflictVersionsOfItemAtURL(const fs::path& url) {
    std::vector<std::pair<long, fs::path>> found;
    if (auto names = NSFileManager::contentsOfDirectoryAtPath(versionsFolderOfItemAtURL(url)))
        for (const auto& name : *names)
            if (endsWith(name, kConflictSuffix) && versionNumber(name) >= 0)
                found.emplace_back(versionNumber(name), versionsFolderOfItemAtURL(url) / name);
    // The names arrive sorted as text, where "10.conflict" precedes "9.conflict"; sorting the
    // pairs puts 9 before 10.
    std::sort(found.begin(), found.end());
    std::vector<NSFileVersion> versions;
    for (auto& [number, path] : found) versions.push_back(NSFileVersion(path));
    return versions;
}

bool NSFileVersion::removeOtherVersionsOfItemAtURL(const fs::path& url, Error* error) {
    const fs::path folder = versionsFolderOfItemAtURL(url);
    // Having no versions counts as success, whereas removeItemAtPath would answer ENOENT.
    if (!NSFileManager::fileExistsAtPath(folder)) return true;
    return NSFileManager::removeItemAtPath(folder, error);
}

std::optional<NSFileVersion> NSFileVersion::addConflictVersionOfItemAtURL(const fs::path& url, const Bytes& contents,
                                                                          Error* error) {
    const fs::path folder = versionsFolderOfItemAtURL(url);
    if (!NSFileManager::createDirectoryAtPath(folder, error)) return std::nullopt;
    long next = 0;
    // Every numbered name counts, whatever its suffix: with "0.conflict" and "3.device" the next
    // number is 4, so a new version does not pick up a computer name stored earlier. A name
    // without a number gives -1 + 1 = 0 and changes nothing.
    if (auto names = NSFileManager::contentsOfDirectoryAtPath(folder))
        for (const auto& name : *names) next = std::max(next, versionNumber(name) + 1);
    const fs::path path = folder / (std::to_string(next) + kConflictSuffix);
    if (!NSFileManager::writeAtomically(path, contents, NSFileManager::Protection::Complete, error))
        return std::nullopt;
    return NSFileVersion(path);
}

std::optional<NSFileVersion> NSFileVersion::addConflictVersionOfItemAtURLFromFile(const fs::path& url,
                                                                                  const fs::path& contents,
                                                                                  long number, Error* error) {
    const fs::path folder = versionsFolderOfItemAtURL(url);
    if (number < 0) {
        fail(error, NSFileManager::posixError(EINVAL, url));
        return std::nullopt;
    }
    // The versions folder is made here; one that is a link could lead elsewhere.
    if (fs::is_symlink(folder)) {
        fail(error, NSFileManager::posixError(ELOOP, folder));
        return std::nullopt;
    }
    const std::string stem = std::to_string(number);
    // A number already present, even as resolved, is answered as it stands and nothing is copied,
    // so repeating a call neither duplicates a version nor reopens a settled one.
    for (const char* suffix : {kConflictSuffix, kResolvedSuffix})
        if (NSFileManager::fileExistsAtPath(folder / (stem + suffix))) return NSFileVersion(folder / (stem + suffix));
    if (!NSFileManager::createDirectoryAtPath(folder, error)) return std::nullopt;
    const fs::path path = folder / (stem + kConflictSuffix);
    const fs::path temporary = folder / (stem + ".partial");
    std::error_code ignored;
    // A copy cut short earlier may still hold this name; that none exists is no error.
    fs::remove(temporary, ignored);
    if (!NSFileManager::copyItemAtPath(contents, temporary, error)) return std::nullopt;
    // The mode is set before the rename, so the version never appears under its final name with
    // wider access.
    if (!NSFileManager::setProtection(temporary, NSFileManager::Protection::Complete, error) ||
        !NSFileManager::renameIntoPlace(temporary, path, error)) {
        fs::remove(temporary, ignored);
        return std::nullopt;
    }
    return NSFileVersion(path);
}

std::vector<NSFileVersion> NSFileVersion::otherVersionsOfItemAtURL(const fs::path& url) {
    std::vector<std::pair<long, fs::path>> found;
    if (auto names = NSFileManager::contentsOfDirectoryAtPath(versionsFolderOfItemAtURL(url)))
        for (const auto& name : *names)
            if ((endsWith(name, kConflictSuffix) || endsWith(name, kResolvedSuffix)) && versionNumber(name) >= 0)
                found.emplace_back(versionNumber(name), versionsFolderOfItemAtURL(url) / name);
    std::sort(found.begin(), found.end());
    std::vector<NSFileVersion> versions;
    for (auto& [number, path] : found) versions.push_back(NSFileVersion(path));
    return versions;
}

bool NSFileVersion::setNameOfSavingComputer(const fs::path& url, long number, const std::string& name,
                                            Error* error) {
    if (name.empty()) return true;
    const fs::path folder = versionsFolderOfItemAtURL(url);
    // The same size limit applies when reading, so a name accepted here can be read back.
    if (number < 0 || name.size() > kMaxDeviceNameBytes || fs::is_symlink(folder)) {
        fail(error, NSFileManager::posixError(EINVAL, url));
        return false;
    }
    if (!NSFileManager::createDirectoryAtPath(folder, error)) return false;
    return NSFileManager::writeAtomically(folder / (std::to_string(number) + kDeviceSuffix),
                                          Bytes(name.begin(), name.end()), NSFileManager::Protection::Complete,
                                          error);
}

std::optional<std::string> NSFileVersion::localizedNameOfSavingComputer() const {
    const auto bytes =
        NSFileManager::contentsAtPath(url_.parent_path() / (std::to_string(number()) + kDeviceSuffix));
    if (!bytes || bytes->empty() || bytes->size() > kMaxDeviceNameBytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

long NSFileVersion::number() const { return versionNumber(url_.filename().string()); }

bool NSFileVersion::isResolved() const { return endsWith(url_.filename().string(), kResolvedSuffix); }

bool NSFileVersion::setResolved(bool resolved, Error* error) {
    if (isResolved() == resolved) return true;
    std::string name = url_.filename().string();
    // The number is kept and only the suffix changes: "3.conflict" becomes "3.resolved", or the
    // reverse.
    name = name.substr(0, name.find('.')) + (resolved ? kResolvedSuffix : kConflictSuffix);
    const fs::path target = url_.parent_path() / name;
    if (!NSFileManager::moveItemAtPath(url_, target, error)) return false;
    // Updated only after the move has succeeded, so on failure the object still points at the old
    // name.
    url_ = target;
    return true;
}

}  // namespace platform
