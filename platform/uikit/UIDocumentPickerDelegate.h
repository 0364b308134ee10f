#pragma once

#include <filesystem>

namespace platform {

class UIDocumentPickerViewController;

// Told what the user picked (a file URL as a path) or that they cancelled.
class UIDocumentPickerDelegate {
public:
    virtual ~UIDocumentPickerDelegate() = default;
    virtual void documentPickerDidPickDocumentAtURL(UIDocumentPickerViewController&, const std::filesystem::path&) {}
    virtual void documentPickerWasCancelled(UIDocumentPickerViewController&) {}
};

}  // namespace platform
