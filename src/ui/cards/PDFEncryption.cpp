#include "ui/cards/PDFEncryption.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/log/DDLog.h"
#include "ui/cards/PDFStreamingEncryptor.h"
#include "ui/cards/PDFWriterLibrary.h"

namespace kestrin {

namespace {

constexpr const char* kEncryptionErrorDomain = "PDFEncryption";

// One document of the PDF library, cleaned up on every path.
class PDFWriterDocument {
public:
    explicit PDFWriterDocument(const PDFWriterLibrary& library) : library_(library), data_(library.qpdf_init()) {
        // Its errors are read from the results, never printed.
        if (data_) library_.qpdf_silence_errors(data_);
    }
    ~PDFWriterDocument() {
        if (data_) library_.qpdf_cleanup(&data_);
    }
    PDFWriterDocument(const PDFWriterDocument&) = delete;
    PDFWriterDocument& operator=(const PDFWriterDocument&) = delete;
    qpdf_data get() const { return data_; }

private:
    const PDFWriterLibrary& library_;
    qpdf_data data_;
};

// The whole-document path, for layouts the streaming copy does not take. The
// library writes into the open owner-only file through its descriptor, so the
// file it writes is the one created here, whatever its name comes to mean.
bool encryptWithLibrary(const std::filesystem::path& input, FILE* file, const std::string& userPassword,
                        const std::string& ownerPassword) {
    std::string reason;
    const PDFWriterLibrary* library = PDFWriterLibrary::shared(&reason);
    if (!library) {
        DDLogError("the PDF library could not be loaded: {}", reason);
        return false;
    }
    PDFWriterDocument pdf(*library);
    if (!pdf.get()) return false;
    library->qpdf_set_suppress_warnings(pdf.get(), QPDF_TRUE);
    // Errors only: the library's message may quote the document; the user is told plainly.
    if (library->qpdf_read(pdf.get(), input.c_str(), nullptr) & QPDF_ERRORS) return false;
    const std::string descriptor = "/proc/self/fd/" + std::to_string(::fileno(file));
    if (library->qpdf_init_write(pdf.get(), descriptor.c_str()) & QPDF_ERRORS) return false;
    library->qpdf_set_r6_encryption_parameters2(pdf.get(), userPassword.c_str(), ownerPassword.c_str(), QPDF_TRUE,
                                                QPDF_TRUE, QPDF_TRUE, QPDF_TRUE, QPDF_TRUE, QPDF_TRUE, qpdf_r3p_full,
                                                QPDF_TRUE);
    return !(library->qpdf_write(pdf.get()) & QPDF_ERRORS);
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
                      encryptWithLibrary(input, file, userPassword, ownerPassword);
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
