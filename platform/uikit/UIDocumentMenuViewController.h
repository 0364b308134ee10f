#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIDocumentMenuDelegate.h"

namespace platform {

class UIDocumentMenuViewController;
class UIImage;

enum class UIDocumentMenuOrder { First = 0, Last };

// The menu of document providers ("Files" here) with the app's own options.
// A choice dismisses the menu first.
class UIDocumentMenuViewController : public UIViewController {
public:
    UIDocumentMenuViewController(std::vector<std::string> documentTypes, UIDocumentPickerMode mode);

    std::shared_ptr<UIDocumentMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIDocumentMenuDelegate>& d) { delegate_ = d; }
    void addOptionWithTitle(const std::string& title, std::shared_ptr<UIImage> image, UIDocumentMenuOrder order,
                            std::function<void()> handler);
    std::vector<std::string> choiceTitles() const;
    // The user's choice by title ("Cancel" too); false when there is none.
    bool userChose(const std::string& title);

    void loadView() override;
    // A sheet of choices over the screen it was opened from.
    UIModalPresentationStyle adaptivePopoverStyleOnPhone() const override {
        return UIModalPresentationStyle::OverFullScreen;
    }

private:
    std::vector<std::string> types_;
    UIDocumentPickerMode mode_;
    std::weak_ptr<UIDocumentMenuDelegate> delegate_;
    std::vector<std::pair<std::string, std::function<void()>>> first_;
    std::vector<std::pair<std::string, std::function<void()>>> last_;
};

}  // namespace platform
