#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

class UIActivity;

// The activity sheet: the items to share, the app's own activities and the
// built-in ones (less the excluded). Choosing a built-in activity records it
// (copy puts the texts on the general pasteboard); an app's activity is
// prepared and then performed or shown. The completion handler hears which
// activity ran and whether it completed.
class UIActivityViewController : public UIViewController {
public:
    using CompletionHandler = std::function<void(const std::optional<std::string>& activityType, bool completed,
                                                 const std::vector<std::any>& returnedItems,
                                                 const std::optional<Error>& error)>;

    UIActivityViewController(std::vector<std::any> activityItems,
                             std::vector<std::shared_ptr<UIActivity>> applicationActivities);

    const std::vector<std::any>& activityItems() const { return items_; }
    std::vector<std::string> excludedActivityTypes;
    CompletionHandler completionWithItemsHandler;

    // The choices the sheet offers, in order: the app's activities that can
    // perform with the items, then the built-in ones not excluded.
    std::vector<std::string> choiceTitles() const;
    // The user's choice by title ("Cancel" ends without an activity); false for no such choice.
    bool userChose(const std::string& title);

    // The built-in activities chosen in this process, oldest first.
    static const std::vector<std::string>& performedBuiltInActivities();
    static void clearPerformedBuiltInActivities();

    void loadView() override;
    // A sheet of choices over the screen it was opened from.
    UIModalPresentationStyle adaptivePopoverStyleOnPhone() const override {
        return UIModalPresentationStyle::OverFullScreen;
    }

private:
    struct Choice {
        std::string title;
        std::string type;
        std::shared_ptr<UIActivity> activity;
    };
    std::vector<Choice> choices() const;
    void complete(const std::optional<std::string>& type, bool completed);

    std::vector<std::any> items_;
    std::vector<std::shared_ptr<UIActivity>> activities_;
    bool done_ = false;
};

}  // namespace platform
