/*
 * Reads and writes small text lists, one entry a line. Reading never fails towards the caller: a
 * missing or unreadable file both give an empty list.
 */
#include "sync/icloud-dropbox/DbxListFile.h"

#include <sstream>

#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"

namespace kestrin {

std::vector<std::string> DbxListFile::readLines(const std::filesystem::path& file, const char* what) {
    std::error_code code;
    if (!std::filesystem::exists(file, code)) return {};
    platform::Error error;
    auto bytes = platform::NSFileManager::contentsAtPath(file, &error);
    if (!bytes) {
        // Moved away so that the next write starts a new file and the old contents are kept.
        platform::NSFileManager::moveItemAsideAtPath(file, nullptr);
        DDLogError("The list of {} {} cannot be read: {}", what, file.string(), error.localizedDescription());
        return {};
    }
    std::vector<std::string> result;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    // A last line without a line break still counts.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) result.push_back(std::move(line));
    return result;
}

// A folder that could not be made shows only as a failed write, in the answer.
bool DbxListFile::write(const std::filesystem::path& file, const std::string& text) {
    platform::NSFileManager::createDirectoryAtPath(file.parent_path());
    return platform::NSFileManager::writeAtomically(file, platform::Bytes(text.begin(), text.end()));
}

}  // namespace kestrin
