/*
 * Writes password-protected archives straight through zlib and minizip, and runs shell commands,
 * so that tests can check the archive code against archives it did not write. Each entry is
 * deflated, given a header, enciphered, and handed to minizip as finished bytes. The first failure
 * is remembered and stops further entries from being written, and the archive is closed either
 * way.
 */
#pragma once

#include <minizip/zip.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/TraditionalZipCipher.h"
#include "tests/store/ArchiveTestSupport.h"

namespace kestrin::test {

// An archive of encrypted entries written entry by entry, as another writer
// could: `zeroCheckByte` leaves the last header byte zero instead of the
// CRC's high byte (peers that never check it write archives like that).
inline bool writeEncryptedRawZip(const std::filesystem::path& path, const std::vector<RawZipEntry>& entries,
                                 const std::string& password, bool zeroCheckByte) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    std::mt19937 random(7);
    for (const auto& entry : entries) {
        // compressBound plus some slack leaves room for the single Z_FINISH call below, which
        // counts only if it ends the stream.
        std::string packed(compressBound(static_cast<uLong>(entry.content.size())) + 64, '\0');
        z_stream stream{};
        ok = ok && deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.content.data()));
        stream.avail_in = static_cast<uInt>(entry.content.size());
        stream.next_out = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_out = static_cast<uInt>(packed.size());
        ok = ok && deflate(&stream, Z_FINISH) == Z_STREAM_END;
        packed.resize(stream.total_out);
        deflateEnd(&stream);
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size())));
        // The key state moves on with each byte, so every entry needs a fresh cipher, and the
        // header must pass through it before the data.
        TraditionalZipCipher cipher(password);
        std::array<uint8_t, TraditionalZipCipher::kHeaderSize> header{};
        for (size_t i = 0; i + 1 < header.size(); ++i) header[i] = static_cast<uint8_t>(random());
        header.back() = zeroCheckByte ? 0 : static_cast<uint8_t>(crc >> 24);
        cipher.encrypt(header);
        std::vector<uint8_t> data(packed.begin(), packed.end());
        cipher.encrypt(data);
        zip_fileinfo info{};
        // The 1 after the level selects raw mode and the later 1 sets the encrypted flag; the size
        // and CRC given on closing are those of the plain content.
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1,
                                     0) == ZIP_OK &&
             zipWriteInFileInZip(zip, header.data(), static_cast<unsigned>(header.size())) == ZIP_OK &&
             (data.empty() || zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK) &&
             zipCloseFileInZipRaw64(zip, entry.content.size(), crc) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Runs a shell command line; true when it exits with 0.
inline bool runCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// The path itself must hold no single quote, which would end the quoting early.
inline std::string shellQuoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace kestrin::test
