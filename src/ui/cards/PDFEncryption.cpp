#include "ui/cards/PDFEncryption.h"

#include <fcntl.h>
// The library's smart pointers are plain std::shared_ptr here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <system_error>

#include "platform/log/DDLog.h"
#include "ui/cards/PDFStreamingEncryptor.h"

namespace kestrin {

namespace {

constexpr const char* kEncryptionErrorDomain = "PDFEncryption";

// The whole-document path, for layouts the streaming copy does not take.
bool encryptWithLibrary(const std::filesystem::path& input, const std::filesystem::path& temporary, FILE* file,
                        const std::string& userPassword, const std::string& ownerPassword) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(input.c_str());
        QPDFWriter writer(pdf);
        writer.setOutputFile(temporary.c_str(), file, false);
        writer.setR6EncryptionParameters(userPassword.c_str(), ownerPassword.c_str(), true, true, true, true, true,
                                         true, qpdf_r3p_full, true);
        writer.write();
        return true;
    } catch (const std::exception&) {
        // The library's message may quote the document; the user is told plainly.
        return false;
    }
}

}  // namespace

bool PDFEncryption::encryptFile(const std::filesystem::path& input, const std::filesystem::path& output,
                                const std::string& userPassword, const std::string& ownerPassword,
                                platform::Error* error) {
    const auto temporary = std::filesystem::path(output.string() + ".part");
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return platform::fail(error, platform::Error::withDescription(kEncryptionErrorDomain, 1, "the PDF cannot be written"));
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        std::filesystem::remove(temporary, ec);
        return platform::fail(error, platform::Error::withDescription(kEncryptionErrorDomain, 1, "the PDF cannot be written"));
    }
    // Object by object first, so memory stays flat in the document's size.
    std::string reason;
    bool written = false;
    switch (PDFStreamingEncryptor::encrypt(input, file, userPassword, ownerPassword, &reason)) {
        case PDFStreamingEncryptor::Outcome::Written:
            written = true;
            break;
        case PDFStreamingEncryptor::Outcome::Failed:
            DDLogError("PDF encryption failed: {}", reason);
            break;
        case PDFStreamingEncryptor::Outcome::Unsupported:
            DDLogInfo("PDF encryption through the whole document: {}", reason);
            written = std::fflush(file) == 0 && ::ftruncate(::fileno(file), 0) == 0 &&
                      std::fseek(file, 0, SEEK_SET) == 0 &&
                      encryptWithLibrary(input, temporary, file, userPassword, ownerPassword);
            break;
    }
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        std::filesystem::remove(temporary, ec);
        return platform::fail(error, platform::Error::withDescription(kEncryptionErrorDomain, 2, "the PDF cannot be encrypted"));
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return platform::fail(error, platform::Error::withDescription(kEncryptionErrorDomain, 3, "the PDF cannot be put in place"));
    }
    return true;
}

}  // namespace kestrin
