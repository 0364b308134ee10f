#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

// The one way the app writes and reads zip archives (document packages stored
// in items today). Archives are standard zip files: one deflated entry per
// file; a folder contributes an entry for every file below it, named by the
// folder's name, "/" and the path below the folder; empty folders are not
// stored; a file given directly is stored under its own name. An archive
// written is owner-only (0600) from its creation on.
//
// Everything streams through a small buffer, whatever the size of the files.
// Archives are outside input: unpacking refuses entries with an absolute path,
// a ".." component or a symbolic link, never writes outside the destination,
// and is bounded before anything is written: by the entry count, by the sizes
// the archive declares (in all, and against the free space of the disk) and
// by a compression ratio; while writing, no entry may inflate past its
// declared size. No state; synchronous on the calling thread, which also
// receives the progress (entries are deflated on worker threads of the call,
// a few blocks ahead of the writer, so memory stays bounded).
//
// With a password every entry is encrypted with the traditional zip
// encryption, its header carrying the standard check byte; reading never
// relies on that byte (some writers leave it zero), so a wrong password
// fails as damaged data (bad deflate data or CRC) of the first entry.
class ZippingHelper {
public:
    // Fractions from 0 to 1; an empty block reports nothing.
    using Progress = std::function<void(double)>;

    // Bounds of one unpacking; the defaults fit every archive the app writes.
    struct UnzipLimits {
        uint64_t maxEntries = 200000;
        uint64_t maxTotalBytes = uint64_t{16} << 30;
        // Unpacked bytes per packed byte allowed for an entry that unpacks to
        // more than ratioFreeBytes (deflate itself tops out near 1032).
        uint64_t maxCompressionRatio = 200;
        uint64_t ratioFreeBytes = uint64_t{1} << 20;
        // Space the disk must keep free once everything is unpacked.
        uint64_t keepFreeBytes = uint64_t{64} << 20;
    };

    // Extensions (exact comparison) of the files unpacking accepts.
    static const std::vector<std::string>& acceptedArchiveExtensions();

    // Writes the archive of the files and folders (see above). A symbolic link
    // is stored as the file it names when that file lies inside the folder
    // being zipped; any other link (to a folder, outside, dangling) fails the
    // archive. NO with an error on any failure, and no archive is left behind.
    static bool zipFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& zipFilePath,
                         const Progress& progress, platform::Error* error = nullptr);
    // The same with every entry encrypted under the password.
    static bool zipFilesZipFilePathPasswordProgress(const std::vector<std::filesystem::path>& files,
                                                    const std::filesystem::path& zipFilePath,
                                                    const std::string& password, const Progress& progress,
                                                    platform::Error* error = nullptr);
    // One folder whose entries are named as if the folder were called
    // `folderName` (a single path component); same rules as zipFiles.
    static bool zipFolderNamed(const std::filesystem::path& folder, const std::string& folderName,
                               const std::filesystem::path& zipFilePath, const Progress& progress,
                               platform::Error* error = nullptr);

    // Unpacks every entry below `destination` (created when missing), making
    // folders as needed and overwriting files that are there. NO with an
    // error for a missing or damaged archive, a refused extension, a refused
    // entry, or an archive past the limits; then every file and folder this
    // call made (the destination too, when it made it) is removed again. A
    // file it had overwritten is not brought back, so callers unpack into a
    // folder of their own.
    static bool unzipFile(const std::filesystem::path& zipFile, const std::filesystem::path& destination,
                          const Progress& progress, platform::Error* error = nullptr);
    static bool unzipFileWithLimits(const std::filesystem::path& zipFile, const std::filesystem::path& destination,
                                    const UnzipLimits& limits, const Progress& progress,
                                    platform::Error* error = nullptr);
    // The same for an archive whose entries may be encrypted under the
    // password (unencrypted entries are read as they are). Without a
    // password an encrypted entry fails the archive as damaged.
    static bool unzipFileDestinationPasswordProgress(const std::filesystem::path& zipFile,
                                                     const std::filesystem::path& destination,
                                                     const std::string& password, const Progress& progress,
                                                     platform::Error* error = nullptr);
    static bool unzipFileWithPasswordAndLimits(const std::filesystem::path& zipFile,
                                               const std::filesystem::path& destination,
                                               const std::optional<std::string>& password,
                                               const UnzipLimits& limits, const Progress& progress,
                                               platform::Error* error = nullptr);

    // The error domain of refused or damaged archives (I/O failures are POSIX errors).
    static constexpr const char* kErrorDomain = "ZippingHelper";
    enum ErrorCode : long {
        kErrorRefusedArchive = 1,  // extension not accepted
        kErrorDamagedArchive = 2,  // not a zip file, bad checksum, truncated data
        kErrorRefusedEntry = 3,    // absolute path, "..", symbolic link, out of the destination
        kErrorTooLarge = 4,        // past the entry count, byte, ratio or free-space bound
        kErrorRefusedSource = 5,   // a link in a folder being zipped that cannot be stored
        kErrorZipLibrary = 6,      // the zip library refused to write
    };

private:
    static bool zipFilesWithOptionalPassword(const std::vector<std::filesystem::path>& files,
                                             const std::filesystem::path& zipFilePath,
                                             const std::optional<std::string>& password, const Progress& progress,
                                             platform::Error* error);
};

}  // namespace kestrin
