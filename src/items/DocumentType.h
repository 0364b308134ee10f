#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrin {

// What kind of document a file or an item is, by number: the shared
// vocabulary of the item model, the import screens and the file layer. A plain
// value; any number can be held and compared, the texts are defined for 1 to 10.
class DocumentType {
public:
    enum : int32_t {
        kStandardCard = 1,  // an item without a file
        kImage = 2,
        kScanImage = 3,        // a one-sided card scan ("scan.jpg", "scan.png")
        kScanDoubleImage = 4,  // a two-sided card scan ("scanDoubleFace.jpg")
        kPDF = 5,
        kVideo = 6,
        kOther = 7,
        kBackup = 8,
        kSharing = 9,
        kNotSupported = 10,
    };

    // A value holding the number (no range check).
    static DocumentType documentOfType(int32_t docType) { return DocumentType(docType); }

    int32_t docType() const { return myDocType_; }

    // Same number; every DocumentType is of this class, so that is the whole test.
    bool isEqual(const DocumentType& other) const { return myDocType_ == other.myDocType_; }
    bool operator==(const DocumentType& other) const { return isEqual(other); }

    // 2 only: the card scans 3 and 4 are no pictures here.
    bool isPicture() const { return myDocType_ == kImage; }
    bool isVideo() const { return myDocType_ == kVideo; }
    bool isBackup() const { return myDocType_ == kBackup; }
    bool isSharing() const { return myDocType_ == kSharing; }
    bool isNotSupported() const { return myDocType_ == kNotSupported; }

    // The key under which files of this type are grouped ("DocumentTypeImage");
    // "DocumentTypeStandardCard" for any number outside 2 to 10.
    std::string key() const;
    // The sort key of groups: the number itself, so groups follow the table order.
    int32_t orderKey() const { return myDocType_; }
    // The localised "picture" / "pictures" ...; the empty string outside 1 to 10.
    std::string localizedSingularDescription() const;
    std::string localizedPluralDescription() const;

    // The names of the folder's entries whose type by their path is this one,
    // in listing order. A folder that cannot be listed is reported (context
    // "DocumentType") and gives an empty list.
    std::vector<std::string> documentOfTypeAtPath(const std::filesystem::path& directory) const;

private:
    explicit DocumentType(int32_t docType) : myDocType_(docType) {}

    int32_t myDocType_;
};

}  // namespace kestrin
