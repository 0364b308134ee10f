#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace kestrin {

// Encrypts a PDF with AES-256 (standard security handler, revision 6) one
// object at a time, as the file is read: each object's strings and stream
// data are encrypted with the file key and written out at once, so memory
// holds one object's dictionary and a fixed buffer of stream data, not the
// document. Stream data is copied as it is (filters untouched). It takes the
// plain layout a PDF writer produces in one pass (a classic cross-reference
// table, no object streams, no earlier revisions); anything else is
// answered Unsupported, so the caller can use a whole-document tool instead. Every size read from the input is checked
// against the file before it is used.
class PDFStreamingEncryptor {
public:
    enum class Outcome { Written, Unsupported, Failed };
    // The longest object text (dictionary or array, not stream data) read at once.
    static constexpr uint64_t kMaxObjectBytes = 64ull << 20;

    // Writes the encrypted copy of `input` to `output` from its current
    // position. Unless Written, the output may hold a partial copy that the
    // caller discards. `reason` tells why, for logs.
    static Outcome encrypt(const std::filesystem::path& input, std::FILE* output, const std::string& userPassword,
                           const std::string& ownerPassword, std::string* reason);
};

}  // namespace kestrin
