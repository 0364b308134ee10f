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

namespace kestrin {

namespace {

constexpr const char* kErrorDomain = "PDFEncryption";

}  // namespace

bool PDFEncryption::encryptFile(const std::filesystem::path& input, const std::filesystem::path& output,
                                const std::string& userPassword, const std::string& ownerPassword,
                                platform::Error* error) {
    const auto temporary = std::filesystem::path(output.string() + ".part");
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return platform::fail(error, platform::Error::withDescription(kErrorDomain, 1, "the PDF cannot be written"));
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        std::filesystem::remove(temporary, ec);
        return platform::fail(error, platform::Error::withDescription(kErrorDomain, 1, "the PDF cannot be written"));
    }
    bool written = false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(input.c_str());
        QPDFWriter writer(pdf);
        writer.setOutputFile(temporary.c_str(), file, false);
        writer.setR6EncryptionParameters(userPassword.c_str(), ownerPassword.c_str(), true, true, true, true, true,
                                         true, qpdf_r3p_full, true);
        writer.write();
        written = true;
    } catch (const std::exception&) {
        // The library's message may quote the document; the user is told plainly.
        written = false;
    }
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        std::filesystem::remove(temporary, ec);
        return platform::fail(error, platform::Error::withDescription(kErrorDomain, 2, "the PDF cannot be encrypted"));
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return platform::fail(error, platform::Error::withDescription(kErrorDomain, 3, "the PDF cannot be put in place"));
    }
    return true;
}

}  // namespace kestrin
