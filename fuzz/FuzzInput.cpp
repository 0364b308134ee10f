/*
 * Gives fuzz targets a per-process scratch folder and writes raw input bytes to files.
 */
#include "FuzzInput.h"

#include <unistd.h>

#include <fstream>

namespace kestrin::fuzz {

std::filesystem::path scratchFolder() {
    // Later calls return the stored path without recreating the folder, so targets must remove
    // only its contents.
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("kestrin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        // Replaces the mode the umask left, shutting out group and others.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }();
    return folder;
}

bool writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    // Truncation keeps a longer earlier input from leaving its tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace kestrin::fuzz
