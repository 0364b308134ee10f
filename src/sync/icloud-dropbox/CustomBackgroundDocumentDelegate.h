#pragma once

namespace kestrin {

class CustomBackgroundDocument;

// Told when a CustomBackgroundDocument's stored bytes were replaced by loaded ones.
class CustomBackgroundDocumentDelegate {
public:
    virtual ~CustomBackgroundDocumentDelegate() = default;
    virtual void backgroundDocumentContentsUpdated(CustomBackgroundDocument&) {}
};

}  // namespace kestrin
