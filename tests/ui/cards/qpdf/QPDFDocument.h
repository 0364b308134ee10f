#pragma once

#include <map>
#include <memory>
#include <string>

namespace kestrin::test {

// A PDF file read by the PDF library (qpdf), to check what the app writes.
// The library's C++ headers do not compile as C++20 with clang (a vector of
// a type still incomplete in its JSON header), so this file is compiled as
// C++17 on its own and shows standard types only.
class QPDFDocument {
public:
    // Opens `file` with `password`; throws std::exception when the library
    // cannot open it. Warnings are kept (warnings()) instead of printed.
    explicit QPDFDocument(const std::string& file, const std::string& password = "");
    ~QPDFDocument();
    QPDFDocument(const QPDFDocument&) = delete;
    QPDFDocument& operator=(const QPDFDocument&) = delete;

    // What the document holds, decrypted, under each object's "number
    // generation": each object as text (streams as their dictionary without
    // /Length, then their raw data), the catalog without its extensions.
    std::map<std::string, std::string> objects();

    struct Encryption {
        int revision = 0;
        int permissions = 0;
        int version = 0;
        bool streamsAES256 = false;
        bool stringsAES256 = false;
    };
    // Whether the document is encrypted, and how.
    bool isEncrypted(Encryption& encryption);
    // The catalog's /Extensions /ADBE /ExtensionLevel.
    long long extensionLevel();
    // Whether reading the document gave a warning.
    bool hasWarnings();
    // The trailer's /Size, and the catalog as a reference ("number generation").
    long long trailerSize();
    std::string rootReference();
    // Writes the document again with object streams and a cross-reference stream.
    void writeWithObjectStreams(const std::string& output);

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

// Whether the library opens `file` with `password`.
bool qpdfOpens(const std::string& file, const std::string& password);

}  // namespace kestrin::test
