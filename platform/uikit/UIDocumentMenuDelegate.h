#pragma once

#include <memory>

namespace platform {

class UIDocumentMenuViewController;
class UIDocumentPickerViewController;

// Told which document provider the user chose (the app presents its picker).
class UIDocumentMenuDelegate {
public:
    virtual ~UIDocumentMenuDelegate() = default;
    virtual void documentMenuDidPickDocumentPicker(UIDocumentMenuViewController&,
                                                   const std::shared_ptr<UIDocumentPickerViewController>&) {}
    virtual void documentMenuWasCancelled(UIDocumentMenuViewController&) {}
};

}  // namespace platform
