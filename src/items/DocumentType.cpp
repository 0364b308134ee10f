/*
 * Maps a document type number to its grouping key and localised texts through one fixed table, and
 * lists the entries of a folder that have this type. The text methods share rowFor, which turns
 * numbers outside the table into null, and each picks its own fallback. The folder listing reports
 * file system errors instead of throwing them.
 */
#include "items/DocumentType.h"

#include <array>
#include <system_error>

#include "items/NSString+UTI.h"
#include "platform/foundation/NSBundle.h"
#include "store/ErrorManagement.h"

namespace kestrin {

namespace {

// The key is returned as it stands, while singular and plural are looked up through
// NSLocalizedString. Rows must stay in the order of the enum's numbers.
struct Row {
    const char* key;
    const char* singular;
    const char* plural;
};

// Indexed by number - 1.
constexpr std::array<Row, 10> kRows{{
    {"DocumentTypeStandardCard", "card", "cards"},
    {"DocumentTypeImage", "picture", "pictures"},
    {"DocumentTypeScanImage", "picture", "pictures"},
    {"DocumentTypeScanDoubleImage", "picture", "pictures"},
    {"DocumentTypePDF", "PDF", "PDFs"},
    {"DocumentTypeVideo", "video", "videos"},
    {"DocumentTypeOther", "file", "files"},
    {"DocumentTypeBackup", "Backup", "Backups"},
    {"DocumentTypeSharing", "Sharing file", "Sharing files"},
    {"DocumentTypeNotSupported", "file not supported", "files not supported"},
}};

const Row* rowFor(int32_t docType) {
    // The range is checked before the subtraction: 5 gives index 4, the PDF row, while 0 would
    // become a huge index once cast to size_t.
    if (docType < 1 || docType > 10) return nullptr;
    return &kRows[static_cast<size_t>(docType - 1)];
}

}  // namespace

std::string DocumentType::key() const {
    const Row* row = rowFor(myDocType_);
    return row ? row->key : kRows[0].key;
}

std::string DocumentType::localizedSingularDescription() const {
    const Row* row = rowFor(myDocType_);
    return row ? platform::NSLocalizedString(row->singular) : std::string();
}

std::string DocumentType::localizedPluralDescription() const {
    const Row* row = rowFor(myDocType_);
    return row ? platform::NSLocalizedString(row->plural) : std::string();
}

std::vector<std::string> DocumentType::documentOfTypeAtPath(const std::filesystem::path& directory) const {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(directory, ec);
    if (ec) {
        ErrorManagement::displayCriticalError(
            platform::Error::withDescription(platform::NSPOSIXErrorDomain, ec.value(), ec.message()), "DocumentType");
        return names;
    }
    // A failed increment sets ec and turns the iterator into the end one, so the loop can finish
    // without reaching the check inside it.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (UTI::documentType((directory / name).string()).isEqual(*this)) names.push_back(name);
    }
    // Names gathered before the failure are still returned, so a reported error can come with a
    // partial list.
    if (ec)
        ErrorManagement::displayCriticalError(
            platform::Error::withDescription(platform::NSPOSIXErrorDomain, ec.value(), ec.message()), "DocumentType");
    return names;
}

}  // namespace kestrin
