/*
 * Gives out and replaces a document's stored bytes as they are, ignoring the type name; loading
 * always succeeds.
 */
#include "sync/icloud-dropbox/CustomDocumentFile.h"

#include "sync/icloud-dropbox/CustomDocumentFileDelegate.h"

namespace kestrin {

platform::Bytes CustomDocumentFile::contentsForType(const std::string&, platform::Error*) const { return encDocument_; }

bool CustomDocumentFile::loadFromContents(const platform::Bytes& contents, const std::string&, platform::Error*) {
    encDocument_ = contents;
    // Comes after the assignment, so the delegate finds the loaded bytes in place.
    if (const auto delegate = delegate_.lock()) delegate->CustomDocumentFileContentsUpdated(*this);
    return true;
}

}  // namespace kestrin
