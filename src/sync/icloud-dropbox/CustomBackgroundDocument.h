#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace kestrin {

class CustomBackgroundDocumentDelegate;

// A background picture of the older synchronisation as a document of the container: it
// holds the stored bytes as they are, still encrypted; they are never
// decrypted here.
class CustomBackgroundDocument {
public:
    const platform::Bytes& encDocumentImage() const { return encDocumentImage_; }
    void setEncDocumentImage(platform::Bytes bytes) { encDocumentImage_ = std::move(bytes); }
    // Not owned: told only while it lives.
    void setDelegate(std::weak_ptr<CustomBackgroundDocumentDelegate> delegate) { delegate_ = std::move(delegate); }

    // The stored bytes, unchanged.
    platform::Bytes contentsForType(const std::string& typeName, platform::Error* error = nullptr) const;
    // Keeps the contents as they are and tells the delegate; YES.
    bool loadFromContents(const platform::Bytes& contents, const std::string& typeName,
                          platform::Error* error = nullptr);

private:
    platform::Bytes encDocumentImage_;
    std::weak_ptr<CustomBackgroundDocumentDelegate> delegate_;
};

}  // namespace kestrin
