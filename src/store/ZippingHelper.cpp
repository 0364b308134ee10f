#include "store/ZippingHelper.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/foundation/NSFileManager.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

constexpr size_t kChunk = 64 * 1024;
// Entry names are at most 65535 bytes in the zip format.
constexpr size_t kMaxNameLength = 65535;
// Sizes from this one on need the 64-bit extension of the format.
constexpr uint64_t kZip64Threshold = 0xffffffffULL;
// General-purpose flag: the entry name is UTF-8.
constexpr unsigned kUTF8NameFlag = 1u << 11;

platform::Error zipError(long code, const std::string& what) {
    return platform::Error::withDescription(ZippingHelper::kErrorDomain, code, what);
}

platform::Error ioError(const fs::path& path) {
    return platform::NSFileManager::posixError(errno ? errno : EIO, path);
}

// Owns an archive being written; closes (and so finishes) it once.
class ZipWriter {
public:
    explicit ZipWriter(const fs::path& path) : handle_(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {}
    ~ZipWriter() {
        if (handle_) zipClose(handle_, nullptr);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    zipFile handle() const { return handle_; }
    // Writes the central directory; NO when the library reports an error.
    bool close() {
        const int result = zipClose(handle_, nullptr);
        handle_ = nullptr;
        return result == ZIP_OK;
    }

private:
    zipFile handle_;
};

// Owns an archive being read.
class ZipReader {
public:
    explicit ZipReader(const fs::path& path) : handle_(unzOpen64(path.c_str())) {}
    ~ZipReader() {
        if (handle_) unzClose(handle_);
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    unzFile handle() const { return handle_; }

private:
    unzFile handle_;
};

// Closes the current entry of a reader on every path; close() reports the
// checksum test that closing performs.
class CurrentEntry {
public:
    explicit CurrentEntry(unzFile handle) : handle_(handle), open_(unzOpenCurrentFile(handle) == UNZ_OK) {}
    ~CurrentEntry() {
        if (open_) unzCloseCurrentFile(handle_);
    }
    CurrentEntry(const CurrentEntry&) = delete;
    CurrentEntry& operator=(const CurrentEntry&) = delete;

    bool isOpen() const { return open_; }
    bool close() {
        open_ = false;
        return unzCloseCurrentFile(handle_) == UNZ_OK;
    }

private:
    unzFile handle_;
    bool open_;
};

struct SourceEntry {
    fs::path file;
    std::string name;
    uint64_t size = 0;
};

bool isInside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p) return false;
    return true;
}

// The last component of a folder path, also when it ends with a separator.
std::string folderName(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (normal.filename().empty()) normal = normal.parent_path();
    return normal.filename().string();
}

bool collectFolder(const fs::path& folder, const std::string& name, std::vector<SourceEntry>& entries,
                   platform::Error* error) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return platform::fail(error, platform::NSFileManager::posixError(ec.value(), folder));
    std::vector<SourceEntry> found;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        if (ec) break;
        const std::string entryName = name + "/" + it->path().lexically_relative(root).generic_string();
        fs::path file = it->path();
        if (fs::is_symlink(status)) {
            // A link is kept only as the file it names inside the folder:
            // the archive never carries a file from elsewhere on the device.
            file = fs::canonical(it->path(), ec);
            if (ec || !fs::is_regular_file(file) || !isInside(root, file))
                return platform::fail(
                    error, zipError(ZippingHelper::kErrorRefusedSource,
                                    "the folder holds a link that cannot be stored: " + entryName));
        } else if (fs::is_directory(status)) {
            continue;
        } else if (!fs::is_regular_file(status)) {
            return platform::fail(error, zipError(ZippingHelper::kErrorRefusedSource,
                                                  "the folder holds a special file: " + entryName));
        }
        const auto size = fs::file_size(file, ec);
        if (ec) break;
        found.push_back({file, entryName, size});
    }
    if (ec) return platform::fail(error, platform::NSFileManager::posixError(ec.value(), folder));
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    entries.insert(entries.end(), found.begin(), found.end());
    return true;
}

zip_fileinfo fileInfoFor(const fs::path& file) {
    zip_fileinfo info{};
    struct stat st{};
    if (::stat(file.c_str(), &st) == 0) {
        std::tm local{};
        const time_t mtime = st.st_mtime;
        if (localtime_r(&mtime, &local)) {
            info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
            info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
            info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
            info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
            info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
            info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
        }
    }
    return info;
}

bool writeEntry(ZipWriter& zip, const SourceEntry& entry, std::vector<char>& buffer,
                const std::function<void(uint64_t)>& done, platform::Error* error) {
    std::ifstream in(entry.file, std::ios::binary);
    if (!in) return platform::fail(error, ioError(entry.file));
    const zip_fileinfo info = fileInfoFor(entry.file);
    const bool ascii = std::all_of(entry.name.begin(), entry.name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const int opened = zipOpenNewFileInZip4_64(
        zip.handle(), entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
        0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, ascii ? 0 : kUTF8NameFlag,
        entry.size >= kZip64Threshold ? 1 : 0);
    if (opened != ZIP_OK)
        return platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot add " + entry.name));
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = in.gcount();
        if (count <= 0) break;
        if (zipWriteInFileInZip(zip.handle(), buffer.data(), static_cast<unsigned>(count)) != ZIP_OK)
            return platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot write " + entry.name));
        done(static_cast<uint64_t>(count));
    }
    if (in.bad()) return platform::fail(error, ioError(entry.file));
    if (zipCloseFileInZip(zip.handle()) != ZIP_OK)
        return platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot finish " + entry.name));
    return true;
}

bool writeArchive(const std::vector<SourceEntry>& entries, const fs::path& zipFilePath,
                  const ZippingHelper::Progress& progress, platform::Error* error) {
    uint64_t total = 0;
    for (const auto& entry : entries) total += entry.size;
    uint64_t written = 0;
    auto done = [&](uint64_t count) {
        written += count;
        if (progress && total > 0) progress(static_cast<double>(written) / static_cast<double>(total));
    };
    bool ok = false;
    {
        ZipWriter zip(zipFilePath);
        if (!zip.isOpen()) return platform::fail(error, ioError(zipFilePath));
        std::vector<char> buffer(kChunk);
        ok = std::all_of(entries.begin(), entries.end(),
                         [&](const SourceEntry& entry) { return writeEntry(zip, entry, buffer, done, error); });
        if (ok && !zip.close()) {
            ok = false;
            platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot finish the archive"));
        }
    }
    if (!ok) {
        std::error_code ignored;
        fs::remove(zipFilePath, ignored);
        return false;
    }
    if (progress) progress(1.0);
    return true;
}

// The entry's path below the destination, or nothing when the name could
// lead elsewhere. Backslashes count as separators, as some writers use them.
std::optional<fs::path> safeRelativePath(std::string name, bool& isFolder) {
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive letter
    isFolder = name.back() == '/';
    fs::path relative;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") relative /= part;
        start = end + 1;
    }
    if (relative.empty()) return std::nullopt;
    return relative;
}

// Everything one unpacking made, removed again unless the unpacking is kept:
// a refused archive leaves nothing behind.
class UnpackedItems {
public:
    UnpackedItems() = default;
    ~UnpackedItems() {
        if (kept_) return;
        std::error_code ignored;
        for (const auto& file : files_) fs::remove(file, ignored);
        // Deepest first; a folder something else wrote into meanwhile stays.
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) fs::remove(*folder, ignored);
    }
    UnpackedItems(const UnpackedItems&) = delete;
    UnpackedItems& operator=(const UnpackedItems&) = delete;

    void madeFolder(const fs::path& folder) { folders_.push_back(folder); }
    void madeFile(const fs::path& file) { files_.push_back(file); }
    void keep() { kept_ = true; }

private:
    std::vector<fs::path> folders_;
    std::vector<fs::path> files_;
    bool kept_ = false;
};

// Creates the folder and the missing ones above it, noting each one made.
bool makeDestination(const fs::path& destination, UnpackedItems& made, platform::Error* error) {
    std::vector<fs::path> missing;
    std::error_code ec;
    fs::path folder = fs::absolute(destination, ec).lexically_normal();
    if (ec) return platform::fail(error, platform::NSFileManager::posixError(ec.value(), destination));
    if (!folder.has_filename()) folder = folder.parent_path();
    for (; folder.has_relative_path(); folder = folder.parent_path()) {
        std::error_code missingIsNoError;
        if (fs::exists(fs::symlink_status(folder, missingIsNoError))) break;
        missing.push_back(folder);
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (!fs::create_directory(*folder, ec) && ec)
            return platform::fail(error, platform::NSFileManager::posixError(ec.value(), *folder));
        made.madeFolder(*folder);
    }
    return true;
}

// The free space of the disk that holds (or will hold) the path.
std::optional<uint64_t> availableSpace(const fs::path& path) {
    std::error_code ec;
    fs::path existing = fs::absolute(path, ec);
    while (!ec && !existing.empty() && !fs::exists(existing, ec)) existing = existing.parent_path();
    if (ec || existing.empty()) return std::nullopt;
    const auto info = fs::space(existing, ec);
    if (ec) return std::nullopt;
    return info.available;
}

// Checks the whole directory of the archive before a byte is written: the
// entry count, the declared sizes in all and against the free space, and each
// entry's compression ratio.
bool checkDeclaredSizes(unzFile zip, const fs::path& destination, const ZippingHelper::UnzipLimits& limits,
                        platform::Error* error) {
    uint64_t entries = 0;
    uint64_t declared = 0;
    for (int step = unzGoToFirstFile(zip); step != UNZ_END_OF_LIST_OF_FILE; step = unzGoToNextFile(zip)) {
        if (step != UNZ_OK) return platform::fail(error, zipError(ZippingHelper::kErrorDamagedArchive, "unreadable entry"));
        if (++entries > limits.maxEntries)
            return platform::fail(error, zipError(ZippingHelper::kErrorTooLarge, "the archive holds too many entries"));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return platform::fail(error, zipError(ZippingHelper::kErrorDamagedArchive, "unreadable entry"));
        const uint64_t size = info.uncompressed_size;
        if (size > limits.maxTotalBytes - std::min(declared, limits.maxTotalBytes))
            return platform::fail(error, zipError(ZippingHelper::kErrorTooLarge, "the archive unpacks to too many bytes"));
        declared += size;
        const uint64_t packed = std::max<uint64_t>(info.compressed_size, 1);
        if (size > limits.ratioFreeBytes && size / packed > limits.maxCompressionRatio)
            return platform::fail(error, zipError(ZippingHelper::kErrorTooLarge,
                                                  "an entry of the archive is packed beyond the allowed ratio"));
    }
    const auto available = availableSpace(destination);
    if (!available) return platform::fail(error, platform::NSFileManager::posixError(EIO, destination));
    if (*available < limits.keepFreeBytes || declared > *available - limits.keepFreeBytes)
        return platform::fail(error, zipError(ZippingHelper::kErrorTooLarge, "the archive does not fit on the disk"));
    return true;
}

// Creates the folders of an entry one by one below the root. A link met on
// the way (already in the destination) is refused rather than followed, so
// nothing is ever created or written outside the root.
bool makeFolders(const fs::path& root, const fs::path& relative, UnpackedItems& made, platform::Error* error) {
    fs::path current = root;
    for (const auto& part : relative) {
        current /= part;
        std::error_code ec;
        const auto status = fs::symlink_status(current, ec);
        if (fs::is_symlink(status))
            return platform::fail(error, zipError(ZippingHelper::kErrorRefusedEntry,
                                                  "a link in the destination: " + current.string()));
        if (!fs::exists(status)) {
            if (!fs::create_directory(current, ec) && ec)
                return platform::fail(error, platform::NSFileManager::posixError(ec.value(), current));
            made.madeFolder(current);
        } else if (!fs::is_directory(status)) {
            return platform::fail(error, platform::NSFileManager::posixError(ENOTDIR, current));
        }
    }
    return true;
}

bool isSymbolicLinkEntry(const unz_file_info64& info) {
    const auto mode = static_cast<unsigned>(info.external_fa >> 16);
    return (mode & S_IFMT) == S_IFLNK;
}

}  // namespace

const std::vector<std::string>& ZippingHelper::acceptedArchiveExtensions() {
    static const std::vector<std::string> extensions{"zip", "cbz", "vqbk", "vqbu", "vqbx", "vqbd", "vqbz", "vqis"};
    return extensions;
}

bool ZippingHelper::zipFiles(const std::vector<fs::path>& files, const fs::path& zipFilePath,
                             const Progress& progress, platform::Error* error) {
    std::vector<SourceEntry> entries;
    for (const auto& file : files) {
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            if (!collectFolder(file, folderName(file), entries, error)) return false;
        } else if (fs::is_regular_file(file, ec)) {
            const auto size = fs::file_size(file, ec);
            if (ec) return platform::fail(error, platform::NSFileManager::posixError(ec.value(), file));
            entries.push_back({file, file.filename().string(), size});
        } else {
            return platform::fail(error, platform::NSFileManager::posixError(ec ? ec.value() : ENOENT, file));
        }
    }
    return writeArchive(entries, zipFilePath, progress, error);
}

bool ZippingHelper::zipFolderNamed(const fs::path& folder, const std::string& name, const fs::path& zipFilePath,
                                   const Progress& progress, platform::Error* error) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return platform::fail(error, zipError(kErrorRefusedSource, "not a folder name: " + name));
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return platform::fail(error, platform::NSFileManager::posixError(ec ? ec.value() : ENOTDIR, folder));
    std::vector<SourceEntry> entries;
    if (!collectFolder(folder, name, entries, error)) return false;
    return writeArchive(entries, zipFilePath, progress, error);
}

bool ZippingHelper::unzipFile(const fs::path& zipFile, const fs::path& destination, const Progress& progress,
                              platform::Error* error) {
    return unzipFileWithLimits(zipFile, destination, UnzipLimits{}, progress, error);
}

bool ZippingHelper::unzipFileWithLimits(const fs::path& zipFile, const fs::path& destination,
                                        const UnzipLimits& limits, const Progress& progress,
                                        platform::Error* error) {
    const std::string extension = zipFile.has_extension() ? zipFile.extension().string().substr(1) : "";
    const auto& accepted = acceptedArchiveExtensions();
    if (std::find(accepted.begin(), accepted.end(), extension) == accepted.end())
        return platform::fail(error, zipError(kErrorRefusedArchive, "not an archive this app opens"));
    std::error_code ec;
    if (!fs::is_regular_file(zipFile, ec))
        return platform::fail(error, platform::NSFileManager::posixError(ENOENT, zipFile));
    ZipReader zip(zipFile);
    if (!zip.isOpen()) return platform::fail(error, zipError(kErrorDamagedArchive, "not a zip archive"));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.handle(), &global) != UNZ_OK)
        return platform::fail(error, zipError(kErrorDamagedArchive, "unreadable archive directory"));
    if (global.number_entry > limits.maxEntries)
        return platform::fail(error, zipError(kErrorTooLarge, "the archive holds too many entries"));

    if (!checkDeclaredSizes(zip.handle(), destination, limits, error)) return false;

    UnpackedItems made;
    if (!makeDestination(destination, made, error)) return false;
    const fs::path root = fs::canonical(destination, ec);
    if (ec) return platform::fail(error, platform::NSFileManager::posixError(ec.value(), destination));

    std::vector<char> buffer(kChunk);
    std::string name(kMaxNameLength + 1, '\0');
    uint64_t written = 0;
    uint64_t index = 0;
    for (int step = unzGoToFirstFile(zip.handle()); step != UNZ_END_OF_LIST_OF_FILE;
         step = unzGoToNextFile(zip.handle())) {
        if (step != UNZ_OK) return platform::fail(error, zipError(kErrorDamagedArchive, "unreadable entry"));
        // The directory's count can lie: the entries are counted as they come.
        if (++index > limits.maxEntries)
            return platform::fail(error, zipError(kErrorTooLarge, "the archive holds too many entries"));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.handle(), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return platform::fail(error, zipError(kErrorDamagedArchive, "unreadable entry"));
        const std::string entryName(name.c_str());
        bool isFolder = false;
        const auto relative = safeRelativePath(entryName, isFolder);
        if (!relative || isSymbolicLinkEntry(info))
            return platform::fail(error, zipError(kErrorRefusedEntry, "refused entry: " + entryName));
        const fs::path target = root / *relative;
        if (!makeFolders(root, isFolder ? *relative : relative->parent_path(), made, error)) return false;
        if (isFolder) continue;
        if (fs::is_symlink(fs::symlink_status(target, ec))) fs::remove(target, ec);
        if (info.uncompressed_size > limits.maxTotalBytes - std::min(written, limits.maxTotalBytes))
            return platform::fail(error, zipError(kErrorTooLarge, "the archive unpacks to too many bytes"));

        CurrentEntry entry(zip.handle());
        if (!entry.isOpen()) return platform::fail(error, zipError(kErrorDamagedArchive, "unreadable entry"));
        if (!fs::exists(fs::symlink_status(target, ec))) made.madeFile(target);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) return platform::fail(error, ioError(target));
        uint64_t entryBytes = 0;
        for (;;) {
            const int count = unzReadCurrentFile(zip.handle(), buffer.data(), static_cast<unsigned>(buffer.size()));
            if (count < 0) return platform::fail(error, zipError(kErrorDamagedArchive, "damaged entry: " + entryName));
            if (count == 0) break;
            // The sizes in the headers are the archive's word: the bytes
            // actually written are what is bounded, by the entry's declared
            // size and by the bound on the whole.
            written += static_cast<uint64_t>(count);
            entryBytes += static_cast<uint64_t>(count);
            if (entryBytes > info.uncompressed_size)
                return platform::fail(error, zipError(kErrorTooLarge, "an entry unpacks past its declared size: " +
                                                                          entryName));
            if (written > limits.maxTotalBytes)
                return platform::fail(error, zipError(kErrorTooLarge, "the archive unpacks to too many bytes"));
            if (!out.write(buffer.data(), count)) return platform::fail(error, ioError(target));
        }
        out.close();
        if (!out) return platform::fail(error, ioError(target));
        if (!entry.close())
            return platform::fail(error, zipError(kErrorDamagedArchive, "damaged entry: " + entryName));
        if (progress && global.number_entry > 0)
            progress(std::min(1.0, static_cast<double>(index) / static_cast<double>(global.number_entry)));
    }
    made.keep();
    if (progress) progress(1.0);
    return true;
}

}  // namespace kestrin
