#pragma once

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kestrin::test {

// Archives written entry by entry, names and attributes as given: what a
// hostile or foreign writer could produce.
struct RawZipEntry {
    std::string name;
    std::string content;
    bool symbolicLink = false;  // marked as a Unix link (content = target)
};

inline bool writeRawZip(const std::filesystem::path& path, const std::vector<RawZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        if (entry.symbolicLink) info.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
        // Made by a Unix host (3), so that the mode bits mean what they say.
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                     (3 << 8) | 20, 0, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline void writeTextFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Bytes that do not compress, so that several read and write chunks are crossed.
inline std::string noiseOfSize(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// Every file below a folder (relative path -> content) and every folder ("dir/" keys).
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto relative = entry.path().lexically_relative(root).generic_string();
        if (entry.is_directory())
            tree[relative + "/"] = "";
        else
            tree[relative] = readTextFile(entry.path());
    }
    return tree;
}

// A package as documents are: nested folders, text and binary files, an
// empty file, a file larger than the copy buffers, a name with an accent.
inline void makeSamplePackage(const std::filesystem::path& package) {
    writeTextFile(package / "index.xml", "<document version=\"2\"/>");
    writeTextFile(package / "Data" / "image-1.jpg", noiseOfSize(300 * 1024 + 17, 1));
    writeTextFile(package / "Data" / "empty.bin", "");
    writeTextFile(package / "Metadata" / "Properties" / "r\xC3\xA9sum\xC3\xA9.plist", "<plist/>");
    writeTextFile(package / "preview.jpg", noiseOfSize(4096, 2));
}

}  // namespace kestrin::test
