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

// The document picker over two places: the device's "Files" folder (the
// document provider of this simulated device, seen on this device only) and,
// while a cloud account is signed in, the app's folder of "iCloud Drive",
// which every device of the account sees. A file of the cloud drive is named
// "iCloud Drive/<file name>", one of "Files" by its file name. Importing hands
// the app a copy in its temporary "Inbox" (a cloud file is downloaded first);
// opening hands the file itself; exporting (or moving) puts the app's file
// into the place chosen. The picker dismisses itself and then tells its
// delegate.
class UIDocumentPickerViewController : public UIViewController {
public:
    // Import or open: documents of the given types (type identifiers are not
    // told apart here; every file of the provider is offered).
    UIDocumentPickerViewController(std::vector<std::string> documentTypes, UIDocumentPickerMode mode);
    // Export or move of a file of the app.
    UIDocumentPickerViewController(std::filesystem::path url, UIDocumentPickerMode mode);

    static std::filesystem::path providerFolder();
    static constexpr const char* kCloudDriveName = "iCloud Drive";
    // Where a URL that the picker handed out lies, as the user knows it:
    // "iCloud Drive" for the cloud drive's folder, else "Files".
    static std::string locationNameOfURL(const std::filesystem::path& url);

    UIDocumentPickerMode documentPickerMode() const { return mode_; }
    const std::vector<std::string>& documentTypes() const { return types_; }
    std::shared_ptr<UIDocumentPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIDocumentPickerDelegate>& d) { delegate_ = d; }

    // The names the picker offers: import and open, the files of "Files"
    // then those of the cloud drive; export, the file in the cloud drive
    // (when signed in) then in "Files".
    std::vector<std::string> offeredNames() const;
    // The user's choice: a name offered, or cancel. False when the name is
    // not offered or the copy fails (said in an alert over the picker); a
    // cloud file not yet on the device is downloaded before the delegate
    // hears of it.
    bool userPicked(const std::string& name);
    void userCancelled();

    void loadView() override;
    // A sheet of choices over the screen it was opened from.
    UIModalPresentationStyle adaptivePopoverStyleOnPhone() const override {
        return UIModalPresentationStyle::OverFullScreen;
    }

private:
    void finish(const std::optional<std::filesystem::path>& picked);
    bool exportTo(const std::string& name);
    bool importFromCloudDrive(const std::string& fileName);
    bool deliverIntoInbox(const std::filesystem::path& source, const std::string& fileName);
    void showFailure(const std::string& message);

    std::vector<std::string> types_;
    std::optional<std::filesystem::path> exported_;
    UIDocumentPickerMode mode_;
    std::weak_ptr<UIDocumentPickerDelegate> delegate_;
    bool done_ = false;
};

}  // namespace platform
