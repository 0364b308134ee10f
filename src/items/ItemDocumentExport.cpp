/*
 * Puts a file into a folder by moving it or by way of a staged copy. Candidate names are tried in
 * turn until one is free or already holds the same bytes. A staged copy that did not get a final
 * name is removed before the function returns, and a failure goes both to the displayed message
 * and to the caller's error.
 */
#include "items/ItemDocumentExport.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <vector>

#include "crypto/CryptoHelper.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSFileManager.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Beyond this many numbered names the folder is treated as unusable.
constexpr int kMaxNumberedNames = 1000;
constexpr const char* kExportDomain = "ItemExport";

// Sizes are compared first, so files of different length cost no reading, then the bytes in blocks
// of 64 KiB. A file that is not regular or cannot be read counts as different, which sends the
// caller on to the next name.
bool sameContent(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    if (!fs::is_regular_file(a, ec1) || !fs::is_regular_file(b, ec2)) return false;
    // A failed file_size returns the same value for either file, so two failures would compare
    // equal without the check of the error codes.
    if (fs::file_size(a, ec1) != fs::file_size(b, ec2) || ec1 || ec2) return false;
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    if (!left || !right) return false;
    std::vector<char> bufferA(64 * 1024), bufferB(64 * 1024);
    while (left && right) {
        left.read(bufferA.data(), static_cast<std::streamsize>(bufferA.size()));
        right.read(bufferB.data(), static_cast<std::streamsize>(bufferB.size()));
        if (left.gcount() != right.gcount()) return false;
        if (!std::equal(bufferA.begin(), bufferA.begin() + left.gcount(), bufferB.begin())) return false;
    }
    // A read error also ends the loop, but without eof. For 100000 bytes the reads give 65536 and
    // then 34464, and the second one reaches the end.
    return left.eof() && right.eof();
}

platform::Error exportError(const std::string& description) {
    return platform::Error::withDescription(kExportDomain, 1, description);
}

// The candidate names in the order they are tried.
std::string candidateName(const std::string& name, const std::string& prefix, int attempt) {
    if (attempt == 0) return name;
    if (attempt == 1) return prefix + name;
    // With the name "report.pdf" and the prefix "42-", attempts 0, 1 and 2 give "report.pdf",
    // "42-report.pdf" and "42-report-2.pdf".
    const fs::path path(name);
    return prefix + path.stem().string() + "-" + std::to_string(attempt) + path.extension().string();
}

}  // namespace

std::optional<fs::path> ItemDocumentExport::placeFileInDirectory(const fs::path& file, const fs::path& directory,
                                                                 const std::string& itemID, bool copy,
                                                                 platform::Error* error) {
    const std::string name = EncFileManagement::safePathComponent(file.filename().string());
    const std::string prefix = EncFileManagement::safePathComponent(itemID) + "-";

    platform::Error placeError;
    // A copy is made whole under a hidden name of the folder first, then
    // renamed into place: the chosen name never shows half a file.
    std::optional<fs::path> staged;
    if (copy) {
        staged = directory / ("." + name + ".export-" + CryptoHelper::getUUID());
        if (!platform::NSFileManager::copyItemAtPath(file, *staged, &placeError)) {
            std::error_code ignored;
            fs::remove_all(*staged, ignored);
            staged.reset();
        }
    }
    std::optional<fs::path> placed;
    if (!copy || staged) {
        for (int attempt = 0; attempt <= kMaxNumberedNames && !placed; ++attempt) {
            const fs::path destination =
                directory / EncFileManagement::safePathComponent(candidateName(name, prefix, attempt));
            if (platform::NSFileManager::fileExistsAtPath(destination)) {
                // The same document exported before: nothing to place.
                if (sameContent(file, destination)) placed = destination;
                // After a match the loop condition ends the search; without `copy`, the source
                // file then stays where it was.
                continue;
            }
            if (platform::NSFileManager::moveItemAtPath(copy ? *staged : file, destination, &placeError)) {
                placed = destination;
                // Forgotten once renamed, so the cleanup below only meets a copy that was not
                // used.
                if (copy) staged.reset();
                break;
            }
            // Taken between the check and the move: try the next name.
            if (placeError.domain == platform::NSPOSIXErrorDomain && placeError.code == EEXIST) continue;
            break;
        }
    }
    if (staged) {
        std::error_code ignored;
        fs::remove_all(*staged, ignored);
    }
    if (placed) return placed;
    // An empty domain means that no copy or move reported an error: the names ran out.
    if (placeError.domain.empty()) placeError = exportError("no free file name in the folder");
    ErrorManagement::displayCriticalErrorMessage(
        TextFormat::fillFormat(kExportFailedFormat, {placeError.localizedDescription()}));
    platform::fail(error, placeError);
    return std::nullopt;
}

}  // namespace kestrin
