#pragma once

#include <optional>
#include <string>

#include <qpdf/qpdf-c.h>

namespace kestrin {

// The PDF library's C interface, loaded by the first PDF that goes through
// its whole-document writer instead of at every start of the app (with the
// secure transport it brings along it is a large part of what a start would
// load). The functions are resolved once and kept for the life of the
// process. Safe on any thread; each document has a handle of its own.
struct PDFWriterLibrary {
    // The library with every function below; nullptr, with the loader's words
    // in `reason`, when it is missing (every later call answers the same).
    static const PDFWriterLibrary* shared(std::string* reason = nullptr);

    // Loads the library of that name and resolves every function below; none,
    // with the loader's words in `reason`, when it or a function is missing.
    // The library stays loaded for the life of the process.
    static std::optional<PDFWriterLibrary> load(const std::string& soname, std::string* reason);

    decltype(&::qpdf_cleanup) qpdf_cleanup = nullptr;
    decltype(&::qpdf_init) qpdf_init = nullptr;
    decltype(&::qpdf_init_write) qpdf_init_write = nullptr;
    decltype(&::qpdf_read) qpdf_read = nullptr;
    decltype(&::qpdf_set_r6_encryption_parameters2) qpdf_set_r6_encryption_parameters2 = nullptr;
    decltype(&::qpdf_set_suppress_warnings) qpdf_set_suppress_warnings = nullptr;
    decltype(&::qpdf_silence_errors) qpdf_silence_errors = nullptr;
    decltype(&::qpdf_write) qpdf_write = nullptr;
};

}  // namespace kestrin
