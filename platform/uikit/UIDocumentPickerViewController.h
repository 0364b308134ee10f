#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIDocumentPickerDelegate.h"

namespace platform {

class UIDocumentPickerViewController;

enum class UIDocumentPickerMode { Import = 0, Open, ExportToService, MoveToService };

// The document picker over the device's "Files" folder (the document
// provider of this simulated device). Importing hands the app a copy in its
// temporary "Inbox"; opening hands the file itself; exporting (or moving)
// puts the app's file into the provider. The picker dismisses itself and then
// tells its delegate.
class UIDocumentPickerViewController : public UIViewController {
public:
    // Import or open: documents of the given types (type identifiers are not
    // told apart here; every file of the provider is offered).
    UIDocumentPickerViewController(std::vector<std::string> documentTypes, UIDocumentPickerMode mode);
    // Export or move of a file of the app.
    UIDocumentPickerViewController(std::filesystem::path url, UIDocumentPickerMode mode);

    static std::filesystem::path providerFolder();

    UIDocumentPickerMode documentPickerMode() const { return mode_; }
    const std::vector<std::string>& documentTypes() const { return types_; }
    std::shared_ptr<UIDocumentPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIDocumentPickerDelegate>& d) { delegate_ = d; }

    // The names the picker offers (import and open: the provider's files).
    std::vector<std::string> offeredNames() const;
    // The user's choice: a file name of the provider (or the export), or
    // cancel. False when the name is not offered or the copy fails.
    bool userPicked(const std::string& name);
    void userCancelled();

    void loadView() override;
    // A sheet of choices over the screen it was opened from.
    UIModalPresentationStyle adaptivePopoverStyleOnPhone() const override {
        return UIModalPresentationStyle::OverFullScreen;
    }

private:
    void finish(const std::optional<std::filesystem::path>& picked);

    std::vector<std::string> types_;
    std::optional<std::filesystem::path> exported_;
    UIDocumentPickerMode mode_;
    std::weak_ptr<UIDocumentPickerDelegate> delegate_;
    bool done_ = false;
};

}  // namespace platform
