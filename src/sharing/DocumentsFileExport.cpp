/*
 * Moves one file into a folder, looking for a free name when its own is taken by other content.
 * exportFile settles the target, using sameContent to recognise an earlier export, and hands the
 * pair to move, which renames or, across file systems, copies and removes.
 */
#include "sharing/DocumentsFileExport.h"

#include <array>
#include <fstream>
#include <system_error>

#include "crypto/CryptoHelper.h"

namespace kestrin {

namespace fs = std::filesystem;

DocumentsFileExport::DocumentsFileExport(fs::path folder, PrefixMaker prefix)
    : folder_(std::move(folder)), prefix_(std::move(prefix)) {
    // Calling an empty std::function throws, so a missing maker is replaced here once.
    if (!prefix_) prefix_ = [] { return CryptoHelper::getUUID(); };
}

bool DocumentsFileExport::sameContent(const fs::path& a, const fs::path& b) {
    std::error_code error;
    const auto sizeA = fs::file_size(a, error);
    if (error) return false;
    const auto sizeB = fs::file_size(b, error);
    if (error || sizeA != sizeB) return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    if (!first || !second) return false;
    std::array<char, 64 * 1024> bufferA{}, bufferB{};
    while (first && second) {
        first.read(bufferA.data(), bufferA.size());
        second.read(bufferB.data(), bufferB.size());
        // A short last read sets the fail bit, yet gcount still tells how many bytes came, so the
        // tail is compared before the loop ends: 100000 bytes are read as 65536 and 34464.
        const auto readA = first.gcount(), readB = second.gcount();
        if (readA != readB) return false;
        if (!std::equal(bufferA.begin(), bufferA.begin() + readA, bufferB.begin())) return false;
        if (readA == 0) break;
    }
    // Tells the end of both files from a read error, which also stops the loop.
    return first.eof() && second.eof();
}

DocumentsFileExport::Outcome DocumentsFileExport::exportFile(const fs::path& file) const {
    std::error_code error;
    if (file.empty() || !fs::is_regular_file(fs::symlink_status(file, error))) {
        return {Result::Failed, {}, "not a file"};
    }
    const std::string name = file.filename().string();
    fs::path target = folder_ / name;
    // symlink_status does not follow links, so even a link that leads nowhere counts as a taken
    // name.
    for (int attempt = 0; fs::exists(fs::symlink_status(target, error)); ++attempt) {
        if (fs::is_regular_file(fs::symlink_status(target, error)) && sameContent(target, file)) {
            return {Result::AlreadyThere, target, {}};
        }
        // Attempt 0 is the plain name, so eight prefixed names are tried before giving up.
        if (attempt == kMaxNameAttempts) return {Result::Failed, target, "no free name"};
        target = folder_ / (prefix_() + "_" + name);
    }
    return move(file, target);
}

DocumentsFileExport::Outcome DocumentsFileExport::move(const fs::path& file, const fs::path& target) const {
    std::error_code error;
    fs::create_directories(folder_, error);
    fs::rename(file, target, error);
    if (!error) return {Result::Moved, target, {}};
    if (error != std::errc::cross_device_link) return {Result::Failed, target, error.message()};
    // Another file system: a copy that never replaces a file, then the source goes.
    error.clear();
    if (!fs::copy_file(file, target, fs::copy_options::none, error)) return {Result::Failed, target, error.message()};
    fs::remove(file, error);
    return {Result::Moved, target, {}};
}

}  // namespace kestrin
