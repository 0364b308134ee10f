/*
 * Opens the PDF library at run time and fills a table with the addresses of its C functions.
 * load() does the work for a given library name, and shared() passes the configured name to the
 * platform's shared loader.
 */
#include "ui/cards/PDFWriterLibrary.h"

#include "platform/foundation/DynamicLibrary.h"

namespace kestrin {

namespace {

// The library's interface version, read from the installed library at
// configuration: the headers the app is built with describe this one.
constexpr const char* kPDFWriterSoname = KESTRIN_QPDF_SONAME;

}  // namespace

std::optional<PDFWriterLibrary> PDFWriterLibrary::load(const std::string& soname, std::string* reasonOut) {
    // Lookup messages gather here and not in reasonOut, which may be null, since this text also
    // decides whether the load succeeded.
    std::string reason;
    void* handle = platform::openDynamicLibrary(soname, reasonOut);
    if (!handle) return std::nullopt;
    PDFWriterLibrary q;
    platform::resolveDynamicFunction(handle, "qpdf_cleanup", q.qpdf_cleanup, reason);
    platform::resolveDynamicFunction(handle, "qpdf_init", q.qpdf_init, reason);
    platform::resolveDynamicFunction(handle, "qpdf_init_write", q.qpdf_init_write, reason);
    platform::resolveDynamicFunction(handle, "qpdf_read", q.qpdf_read, reason);
    platform::resolveDynamicFunction(handle, "qpdf_set_r6_encryption_parameters2",
                                     q.qpdf_set_r6_encryption_parameters2, reason);
    platform::resolveDynamicFunction(handle, "qpdf_set_suppress_warnings", q.qpdf_set_suppress_warnings, reason);
    platform::resolveDynamicFunction(handle, "qpdf_silence_errors", q.qpdf_silence_errors, reason);
    platform::resolveDynamicFunction(handle, "qpdf_write", q.qpdf_write, reason);
    // One unresolved function refuses the whole table, so callers need not check each pointer
    // before a call.
    if (!reason.empty()) {
        if (reasonOut) *reasonOut = reason + " in " + soname;
        return std::nullopt;
    }
    return q;
}

const PDFWriterLibrary* PDFWriterLibrary::shared(std::string* reason) {
    return platform::sharedDynamicLibrary<PDFWriterLibrary>(kPDFWriterSoname, reason);
}

}  // namespace kestrin
