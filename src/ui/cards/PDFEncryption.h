#pragma once

#include <filesystem>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// Encrypts a PDF file with AES-256 (the PDF's newest standard security
// handler): the user password opens it (an empty one opens it without
// asking), the owner password guards its permissions. The result is written
// owner-only through a temporary file renamed into place; on failure nothing
// is left at `output`. The document is copied object by object
// (PDFStreamingEncryptor), so memory stays flat in its size; a layout that
// copy does not take goes through the PDF library's whole-document writer,
// used in this file only. Any thread.
class PDFEncryption {
public:
    [[nodiscard]] static bool encryptFile(const std::filesystem::path& input, const std::filesystem::path& output,
                                          const std::string& userPassword, const std::string& ownerPassword,
                                          platform::Error* error);
};

}  // namespace kestrin
