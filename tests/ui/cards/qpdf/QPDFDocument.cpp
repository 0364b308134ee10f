/*
 * Wraps one qpdf document so that tests can compare contents, encryption and structure through
 * standard types. The constructor opens and decrypts the file, and the other methods query that
 * same loaded document, so what they read must not alter it. Failures surface as exceptions, which
 * qpdfOpens turns into a plain yes or no.
 */
#include "QPDFDocument.h"

// The library's smart pointers are plain std::shared_ptr here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace kestrin::test {

struct QPDFDocument::Library {
    QPDF pdf;
};

QPDFDocument::QPDFDocument(const std::string& file, const std::string& password)
    : library_(std::make_unique<Library>()) {
    // Set before the file is processed, because reading it can already raise warnings.
    library_->pdf.setSuppressWarnings(true);
    library_->pdf.processFile(file.c_str(), password.c_str());
}

// Defined here, where Library is complete, since the unique_ptr must be able to delete it.
QPDFDocument::~QPDFDocument() = default;

std::map<std::string, std::string> QPDFDocument::objects() {
    QPDF& pdf = library_->pdf;
    std::map<std::string, std::string> objects;
    const auto root = pdf.getRoot().getObjGen();
    for (auto object : pdf.getAllObjects()) {
        const auto og = object.getObjGen();
        std::string text;
        if (object.isStream()) {
            auto dictionary = object.getDict().shallowCopy();
            // The length changes with encryption even when the data does not: 20 bytes under
            // AES-CBC take 16 for the vector and 32 padded, 48 in all. The key is removed from a
            // copy, so the loaded document keeps it.
            dictionary.removeKey("/Length");
            const auto data = object.getRawStreamData();
            text = dictionary.unparse() + " stream " +
                   std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        } else if (og == root) {
            auto catalog = object.shallowCopy();
            catalog.removeKey("/Extensions");
            text = catalog.unparse();
        } else {
            text = object.unparse();
        }
        objects[og.unparse()] = text;
    }
    return objects;
}

bool QPDFDocument::isEncrypted(Encryption& encryption) {
    // Starting from zero, which is not the AES-256 method, keeps both flags false if the call sets
    // no method.
    QPDF::encryption_method_e streams{}, strings{}, files{};
    const bool encrypted = library_->pdf.isEncrypted(encryption.revision, encryption.permissions, encryption.version,
                                                     streams, strings, files);
    encryption.streamsAES256 = streams == QPDF::e_aesv3;
    encryption.stringsAES256 = strings == QPDF::e_aesv3;
    return encrypted;
}

long long QPDFDocument::extensionLevel() {
    return library_->pdf.getRoot().getKey("/Extensions").getKey("/ADBE").getKey("/ExtensionLevel").getIntValue();
}

bool QPDFDocument::hasWarnings() { return !library_->pdf.getWarnings().empty(); }

long long QPDFDocument::trailerSize() { return library_->pdf.getTrailer().getKey("/Size").getIntValue(); }

std::string QPDFDocument::rootReference() { return library_->pdf.getRoot().getObjGen().unparse(' '); }

void QPDFDocument::writeWithObjectStreams(const std::string& output) {
    QPDFWriter writer(library_->pdf, output.c_str());
    // Packed objects can only be located through a cross-reference stream, so this mode brings one
    // along.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
}

// Any standard exception counts as not opening, so a wrong password and a missing file give the
// same answer.
bool qpdfOpens(const std::string& file, const std::string& password) {
    try {
        QPDFDocument document(file, password);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kestrin::test
