#include "store/ZippingHelper.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/foundation/NSFileManager.h"
#include "store/TraditionalZipCipher.h"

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
// "Version made by": a Unix host (3), format version 2.0.
constexpr int kMadeByUnix = (3 << 8) | 20;
// General-purpose flag: the entry is encrypted.
constexpr unsigned kEncryptedFlag = 1u;
// Deflated, encrypted data can outgrow its source a little: an entry this
// close to the 32-bit bound is written with the 64-bit extension.
constexpr uint64_t kZip64Margin = uint64_t{64} << 20;
// The unit of parallel deflating, and the window of history each unit is
// primed with.
constexpr size_t kBlock = size_t{1} << 20;
constexpr size_t kDictionary = size_t{32} << 10;

platform::Error zipError(long code, const std::string& what) {
    return platform::Error::withDescription(ZippingHelper::kErrorDomain, code, what);
}

platform::Error ioError(const fs::path& path) {
    return platform::NSFileManager::posixError(errno ? errno : EIO, path);
}

// Makes the archive's file empty and owner-only before the library opens it,
// which keeps its mode: the library's own creation would leave it readable
// by everyone the umask allows. A link in its place is refused.
// `made` tells whether the file was made (or emptied) here.
bool createOwnerOnly(const fs::path& path, bool& made) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    made = fd >= 0;
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return ok;
}

// Owns an archive being written; closes (and so finishes) it once. An archive
// that cannot be opened leaves no empty file behind.
class ZipWriter {
public:
    explicit ZipWriter(const fs::path& path) {
        errno = 0;
        bool made = false;
        if (createOwnerOnly(path, made)) handle_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        if (!handle_) {
            failure_ = errno ? errno : EIO;
            std::error_code ignored;
            if (made) fs::remove(path, ignored);
        }
    }
    ~ZipWriter() {
        if (handle_) zipClose(handle_, nullptr);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // The system's error of an archive that could not be opened.
    int openFailure() const { return failure_; }
    zipFile handle() const { return handle_; }
    // Writes the central directory; NO when the library reports an error.
    bool close() {
        const int result = zipClose(handle_, nullptr);
        handle_ = nullptr;
        return result == ZIP_OK;
    }

private:
    zipFile handle_ = nullptr;
    int failure_ = 0;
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

// The current entry of a reader opened raw (its stored bytes, still
// encrypted and deflated); closed on every path.
class RawEntry {
public:
    explicit RawEntry(unzFile handle) : handle_(handle) {
        open_ = unzOpenCurrentFile2(handle, &method_, &level_, 1) == UNZ_OK;
    }
    ~RawEntry() {
        if (open_) unzCloseCurrentFile(handle_);
    }
    RawEntry(const RawEntry&) = delete;
    RawEntry& operator=(const RawEntry&) = delete;

    bool isOpen() const { return open_; }
    int method() const { return method_; }
    // Up to `size` stored bytes; 0 at the end, negative on a read error.
    int read(uint8_t* data, size_t size) { return unzReadCurrentFile(handle_, data, static_cast<unsigned>(size)); }

private:
    unzFile handle_;
    bool open_ = false;
    int method_ = 0;
    int level_ = 0;
};

// Inflates a raw deflate stream; released on every path.
class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool isOpen() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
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
    // A plain file readable by its owner only, as the entries are recorded
    // by a Unix host (so standard tools take names and modes as they are).
    info.external_fa = static_cast<uLong>(S_IFREG | 0600) << 16;
    return info;
}

// One piece of an entry's data, deflated on its own by a worker: pieces of
// kBlock bytes, each primed with the 32 KiB before it and ended on a byte
// boundary, concatenate into the entry's single deflate stream.
struct Block {
    size_t entry = 0;
    uint64_t offset = 0;
    size_t length = 0;
    bool last = false;
};

struct PackedBlock {
    std::vector<uint8_t> bytes;
    uint32_t crc = 0;
    bool ok = false;
    platform::Error error;
};

// Reads exactly `length` bytes at `offset`; false on a short read (the file
// changed size since it was listed) or an I/O error.
bool readAt(int fd, uint64_t offset, uint8_t* data, size_t length) {
    while (length > 0) {
        const ssize_t count = ::pread(fd, data, length, static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            if (count == 0) errno = EIO;
            return false;
        }
        data += count;
        offset += static_cast<uint64_t>(count);
        length -= static_cast<size_t>(count);
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

PackedBlock packBlock(const SourceEntry& entry, const Block& block) {
    PackedBlock packed;
    FileDescriptor file(entry.file);
    if (file.get() < 0) {
        packed.error = ioError(entry.file);
        return packed;
    }
    const size_t primer = static_cast<size_t>(std::min<uint64_t>(block.offset, kDictionary));
    std::vector<uint8_t> input(primer + block.length);
    if (!readAt(file.get(), block.offset - primer, input.data(), input.size())) {
        packed.error = ioError(entry.file);
        return packed;
    }
    const uint8_t* data = input.data() + primer;
    packed.crc = static_cast<uint32_t>(crc32_z(0, data, block.length));

    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        packed.error = zipError(ZippingHelper::kErrorZipLibrary, "cannot start deflating " + entry.name);
        return packed;
    }
    bool ok = primer == 0 || deflateSetDictionary(&stream, input.data(), static_cast<uInt>(primer)) == Z_OK;
    // Room for the whole block in one call: the bound of a finished stream
    // plus the few bytes of the flush that ends a block on a byte boundary.
    packed.bytes.resize(deflateBound(&stream, static_cast<uLong>(block.length)) + 64);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(block.length);
    stream.next_out = packed.bytes.data();
    stream.avail_out = static_cast<uInt>(packed.bytes.size());
    if (ok) {
        const int result = deflate(&stream, block.last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = stream.avail_in == 0 && (block.last ? result == Z_STREAM_END : result == Z_OK);
    }
    packed.bytes.resize(packed.bytes.size() - stream.avail_out);
    deflateEnd(&stream);
    if (!ok) {
        packed.error = zipError(ZippingHelper::kErrorZipLibrary, "cannot deflate " + entry.name);
        return packed;
    }
    packed.ok = true;
    return packed;
}

// Deflates the blocks on worker threads, a bounded window ahead of the one
// thread that writes them in order: memory stays at a few blocks per worker,
// whatever the sizes of the files. Stops and joins its workers when released.
class BlockPacker {
public:
    BlockPacker(const std::vector<SourceEntry>& entries, const std::vector<Block>& blocks)
        : entries_(entries), blocks_(blocks), results_(blocks.size()) {
        // No more workers than blocks: a small archive costs no idle threads.
        const unsigned workers = static_cast<unsigned>(std::clamp<size_t>(
            std::min<size_t>(std::thread::hardware_concurrency(), blocks.size()), 1, 16));
        window_ = workers * 2 + 2;
        for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }
    ~BlockPacker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (auto& thread : threads_) thread.join();
    }
    BlockPacker(const BlockPacker&) = delete;
    BlockPacker& operator=(const BlockPacker&) = delete;

    // The packed block at `index`, waiting for it; blocks are taken in order.
    PackedBlock take(size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return results_[index].has_value(); });
        PackedBlock packed = std::move(*results_[index]);
        results_[index].reset();
        taken_ = index + 1;
        lock.unlock();
        changed_.notify_all();
        return packed;
    }

private:
    void work() {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || (next_ < blocks_.size() && next_ < taken_ + window_); });
                if (stopping_) return;
                index = next_++;
            }
            PackedBlock packed = packBlock(entries_[blocks_[index].entry], blocks_[index]);
            {
                std::lock_guard lock(mutex_);
                results_[index] = std::move(packed);
            }
            changed_.notify_all();
        }
    }

    const std::vector<SourceEntry>& entries_;
    const std::vector<Block>& blocks_;
    std::vector<std::optional<PackedBlock>> results_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;
    size_t taken_ = 0;
    size_t window_ = 2;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The CRC of a whole file, read before its data is written: an encrypted
// entry's header carries the CRC's high byte.
bool fileCRC(const SourceEntry& entry, std::vector<uint8_t>& buffer, uint32_t& crc, platform::Error* error) {
    FileDescriptor file(entry.file);
    if (file.get() < 0) return platform::fail(error, ioError(entry.file));
    crc = 0;
    for (uint64_t offset = 0; offset < entry.size;) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), entry.size - offset));
        if (!readAt(file.get(), offset, buffer.data(), length)) return platform::fail(error, ioError(entry.file));
        crc = static_cast<uint32_t>(crc32_z(crc, buffer.data(), length));
        offset += length;
    }
    return true;
}

bool writeArchive(const std::vector<SourceEntry>& entries, const fs::path& zipFilePath,
                  const std::optional<std::string>& password, const ZippingHelper::Progress& progress,
                  platform::Error* error) {
    uint64_t total = 0;
    std::vector<Block> blocks;
    std::vector<size_t> firstBlock;
    for (size_t index = 0; index < entries.size(); ++index) {
        const uint64_t size = entries[index].size;
        total += size;
        firstBlock.push_back(blocks.size());
        uint64_t offset = 0;
        do {
            const size_t length = static_cast<size_t>(std::min<uint64_t>(kBlock, size - offset));
            blocks.push_back({index, offset, length, offset + length == size});
            offset += length;
        } while (offset < size);
    }
    firstBlock.push_back(blocks.size());

    uint64_t written = 0;
    bool ok = true;
    {
        ZipWriter zip(zipFilePath);
        if (!zip.isOpen()) return platform::fail(error, platform::NSFileManager::posixError(zip.openFailure(), zipFilePath));
        BlockPacker packer(entries, blocks);
        std::vector<uint8_t> buffer(kChunk);
        for (size_t index = 0; ok && index < entries.size(); ++index) {
            const SourceEntry& entry = entries[index];
            const size_t first = firstBlock[index];
            const size_t count = firstBlock[index + 1] - first;
            // A single block is packed already when its CRC is needed; a longer
            // file is read once more for it while the workers deflate.
            std::optional<PackedBlock> pending;
            uint32_t expectedCRC = 0;
            if (password) {
                if (count == 1) {
                    pending = packer.take(first);
                    if (!pending->ok) {
                        ok = platform::fail(error, pending->error);
                        break;
                    }
                    expectedCRC = pending->crc;
                } else if (!fileCRC(entry, buffer, expectedCRC, error)) {
                    ok = false;
                    break;
                }
            }
            const zip_fileinfo info = fileInfoFor(entry.file);
            const bool ascii = std::all_of(entry.name.begin(), entry.name.end(),
                                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            const unsigned flags = (ascii ? 0 : kUTF8NameFlag) | (password ? kEncryptedFlag : 0u);
            // Written raw: the data below is deflated (and encrypted) here.
            if (zipOpenNewFileInZip4_64(zip.handle(), entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                        nullptr, 0, kMadeByUnix, flags, entry.size >= kZip64Threshold - kZip64Margin ? 1 : 0) !=
                ZIP_OK) {
                ok = platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot add " + entry.name));
                break;
            }
            std::optional<TraditionalZipCipher> cipher;
            if (password) {
                cipher.emplace(*password);
                std::array<uint8_t, TraditionalZipCipher::kHeaderSize> header{};
                if (!cipher->makeHeader(expectedCRC, header) ||
                    zipWriteInFileInZip(zip.handle(), header.data(), static_cast<unsigned>(header.size())) != ZIP_OK) {
                    ok = platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot write " + entry.name));
                    break;
                }
            }
            uint32_t crc = 0;
            for (size_t block = first; ok && block < first + count; ++block) {
                PackedBlock packed = pending ? std::move(*pending) : packer.take(block);
                pending.reset();
                if (!packed.ok) {
                    ok = platform::fail(error, packed.error);
                    break;
                }
                crc = static_cast<uint32_t>(crc32_combine64(crc, packed.crc, static_cast<z_off64_t>(blocks[block].length)));
                if (cipher) cipher->encrypt(packed.bytes);
                if (!packed.bytes.empty() && zipWriteInFileInZip(zip.handle(), packed.bytes.data(),
                                                                 static_cast<unsigned>(packed.bytes.size())) != ZIP_OK) {
                    ok = platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot write " + entry.name));
                    break;
                }
                written += blocks[block].length;
                if (progress && total > 0) progress(static_cast<double>(written) / static_cast<double>(total));
            }
            if (!ok) break;
            if (password && crc != expectedCRC) {
                ok = platform::fail(error, platform::NSFileManager::posixError(EIO, entry.file));
                break;
            }
            if (zipCloseFileInZipRaw64(zip.handle(), entry.size, crc) != ZIP_OK) {
                ok = platform::fail(error, zipError(ZippingHelper::kErrorZipLibrary, "cannot finish " + entry.name));
                break;
            }
        }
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
    return zipFilesWithOptionalPassword(files, zipFilePath, std::nullopt, progress, error);
}

bool ZippingHelper::zipFilesZipFilePathPasswordProgress(const std::vector<fs::path>& files,
                                                        const fs::path& zipFilePath, const std::string& password,
                                                        const Progress& progress, platform::Error* error) {
    return zipFilesWithOptionalPassword(files, zipFilePath, password, progress, error);
}

bool ZippingHelper::zipFilesWithOptionalPassword(const std::vector<fs::path>& files, const fs::path& zipFilePath,
                                                 const std::optional<std::string>& password,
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
    return writeArchive(entries, zipFilePath, password, progress, error);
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
    return writeArchive(entries, zipFilePath, std::nullopt, progress, error);
}

bool ZippingHelper::unzipFile(const fs::path& zipFile, const fs::path& destination, const Progress& progress,
                              platform::Error* error) {
    return unzipFileWithLimits(zipFile, destination, UnzipLimits{}, progress, error);
}

bool ZippingHelper::unzipFileDestinationPasswordProgress(const fs::path& zipFile, const fs::path& destination,
                                                         const std::string& password, const Progress& progress,
                                                         platform::Error* error) {
    return unzipFileWithPasswordAndLimits(zipFile, destination, password, UnzipLimits{}, progress, error);
}

bool ZippingHelper::unzipFileWithLimits(const fs::path& zipFile, const fs::path& destination,
                                        const UnzipLimits& limits, const Progress& progress,
                                        platform::Error* error) {
    return unzipFileWithPasswordAndLimits(zipFile, destination, std::nullopt, limits, progress, error);
}

bool ZippingHelper::unzipFileWithPasswordAndLimits(const fs::path& zipFile, const fs::path& destination,
                                                   const std::optional<std::string>& password,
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

    std::vector<uint8_t> buffer(kChunk);
    std::vector<uint8_t> packed(kChunk);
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

        RawEntry entry(zip.handle());
        if (!entry.isOpen()) return platform::fail(error, zipError(kErrorDamagedArchive, "unreadable entry"));
        if (entry.method() != 0 && entry.method() != Z_DEFLATED)
            return platform::fail(error, zipError(kErrorDamagedArchive, "unsupported compression: " + entryName));
        // The header's check byte is not looked at: some writers leave it
        // zero. A wrong password shows as bad deflate data or a bad CRC.
        std::optional<TraditionalZipCipher> cipher;
        if (info.flag & kEncryptedFlag) {
            if (!password)
                return platform::fail(error, zipError(kErrorDamagedArchive, "the entry needs a password: " + entryName));
            cipher.emplace(*password);
            std::array<uint8_t, TraditionalZipCipher::kHeaderSize> header{};
            size_t got = 0;
            while (got < header.size()) {
                const int count = entry.read(header.data() + got, header.size() - got);
                if (count <= 0) return platform::fail(error, zipError(kErrorDamagedArchive, "damaged entry: " + entryName));
                got += static_cast<size_t>(count);
            }
            cipher->decrypt(header);
        }
        Inflater inflater;
        if (entry.method() == Z_DEFLATED && !inflater.isOpen())
            return platform::fail(error, zipError(kErrorZipLibrary, "cannot start inflating"));
        if (!fs::exists(fs::symlink_status(target, ec))) made.madeFile(target);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) return platform::fail(error, ioError(target));
        uint64_t entryBytes = 0;
        uint32_t crc = 0;
        bool ended = entry.method() != Z_DEFLATED;
        // The sizes in the headers are the archive's word: the bytes actually
        // written are what is bounded, by the entry's declared size and by the
        // bound on the whole.
        auto emit = [&](const uint8_t* data, size_t count) {
            written += count;
            entryBytes += count;
            if (entryBytes > info.uncompressed_size)
                return platform::fail(error, zipError(kErrorTooLarge, "an entry unpacks past its declared size: " +
                                                                          entryName));
            if (written > limits.maxTotalBytes)
                return platform::fail(error, zipError(kErrorTooLarge, "the archive unpacks to too many bytes"));
            crc = static_cast<uint32_t>(crc32_z(crc, data, count));
            if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count)))
                return platform::fail(error, ioError(target));
            return true;
        };
        for (;;) {
            const int count = entry.read(packed.data(), packed.size());
            if (count < 0) return platform::fail(error, zipError(kErrorDamagedArchive, "damaged entry: " + entryName));
            if (count == 0) break;
            const auto bytes = std::span<uint8_t>(packed.data(), static_cast<size_t>(count));
            if (cipher) cipher->decrypt(bytes);
            if (entry.method() != Z_DEFLATED) {
                if (!emit(bytes.data(), bytes.size())) return false;
                continue;
            }
            if (ended) break;  // bytes after the end of the stream are not data
            z_stream& stream = inflater.stream();
            stream.next_in = bytes.data();
            stream.avail_in = static_cast<uInt>(bytes.size());
            do {
                stream.next_out = buffer.data();
                stream.avail_out = static_cast<uInt>(buffer.size());
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    return platform::fail(error, zipError(kErrorDamagedArchive, "damaged entry or wrong password: " +
                                                                                    entryName));
                const size_t produced = buffer.size() - stream.avail_out;
                if (produced > 0 && !emit(buffer.data(), produced)) return false;
                if (result == Z_STREAM_END) ended = true;
                if (ended || result == Z_BUF_ERROR) break;
            } while (stream.avail_in > 0 || stream.avail_out == 0);
        }
        out.close();
        if (!out) return platform::fail(error, ioError(target));
        if (!ended || crc != static_cast<uint32_t>(info.crc) || entryBytes != info.uncompressed_size)
            return platform::fail(error, zipError(kErrorDamagedArchive, "damaged entry or wrong password: " + entryName));
        if (progress && global.number_entry > 0)
            progress(std::min(1.0, static_cast<double>(index) / static_cast<double>(global.number_entry)));
    }
    made.keep();
    if (progress) progress(1.0);
    return true;
}

}  // namespace kestrin
