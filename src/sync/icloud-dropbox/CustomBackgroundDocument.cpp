/*
 * Hands a container document's stored bytes out and takes loaded ones in, without interpreting
 * them or the type name.
 */
#include "sync/icloud-dropbox/CustomBackgroundDocument.h"

#include "sync/icloud-dropbox/CustomBackgroundDocumentDelegate.h"

namespace kestrin {

platform::Bytes CustomBackgroundDocument::contentsForType(const std::string&, platform::Error*) const { return encDocumentImage_; }

bool CustomBackgroundDocument::loadFromContents(const platform::Bytes& contents, const std::string&, platform::Error*) {
    encDocumentImage_ = contents;
    // Called after the assignment, so the delegate already reads the new bytes.
    if (const auto delegate = delegate_.lock()) delegate->backgroundDocumentContentsUpdated(*this);
    return true;
}

}  // namespace kestrin
