#pragma once

namespace kestrin {

class CustomDocumentFile;

// Told when a CustomDocumentFile's stored bytes were replaced by loaded ones.
class CustomDocumentFileDelegate {
public:
    virtual ~CustomDocumentFileDelegate() = default;
    virtual void CustomDocumentFileContentsUpdated(CustomDocumentFile&) {}
};

}  // namespace kestrin
