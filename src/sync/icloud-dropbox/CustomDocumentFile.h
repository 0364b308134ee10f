#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace kestrin {

class CustomDocumentFileDelegate;

// A document file of the older synchronisation as a document of the container: it
// holds the stored bytes as they are, still encrypted; they are never
// decrypted here.
class CustomDocumentFile {
public:
    const platform::Bytes& encDocument() const { return encDocument_; }
    void setEncDocument(platform::Bytes bytes) { encDocument_ = std::move(bytes); }
    // Not owned: told only while it lives.
    void setDelegate(std::weak_ptr<CustomDocumentFileDelegate> delegate) { delegate_ = std::move(delegate); }

    // The stored bytes, unchanged.
    platform::Bytes contentsForType(const std::string& typeName, platform::Error* error = nullptr) const;
    // Keeps the contents as they are and tells the delegate; YES.
    bool loadFromContents(const platform::Bytes& contents, const std::string& typeName,
                          platform::Error* error = nullptr);

private:
    platform::Bytes encDocument_;
    std::weak_ptr<CustomDocumentFileDelegate> delegate_;
};

}  // namespace kestrin
