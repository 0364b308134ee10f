#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/UIActivity.h"

namespace platform {
class NotificationObserver;
class UIActivityViewController;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// An activity of the app's own in the share sheet, in its action row, whose
// behaviour the factory gives as blocks. The items the sheet hands over are
// resolved, item by item, into what each item gives for this activity's type
// (a file, a text). An activity with a screen ends on "ActivityTerminated",
// on "closeActivityView" or when its mail composer ends; one without a
// screen ends as soon as it is performed, before its work runs. Main thread.
class CustomUIActivity : public platform::UIActivity, public platform::MFMailComposeViewControllerDelegate {
public:
    using ItemICs = std::vector<std::shared_ptr<ItemInterationController>>;
    using Items = std::vector<std::any>;

    std::string myActivityType;
    std::string myActivityTitle;
    ItemICs itemICs;
    // What each item gave for this activity's type, in the sheet's order.
    Items items;
    // The sheet's activity items as handed over (the items' sources).
    Items activityItems;
    std::shared_ptr<platform::UIImage> image;
    std::function<bool(const Items&)> canPerformActivityBlock;
    std::function<void(const Items&)> prepareActivityBlock;
    std::function<std::shared_ptr<platform::UIViewController>(const Items&, const ItemICs&)> viewControllerActivityBlock;
    std::function<void(const Items&, const ItemICs&)> performActivityBlock;

    ~CustomUIActivity() override;

    // The sheet whose items this activity resolves (held weakly).
    void setSheet(const std::shared_ptr<platform::UIActivityViewController>& sheet) { sheet_ = sheet; }

    std::optional<std::string> activityType() const override { return myActivityType; }
    std::optional<std::string> activityTitle() const override { return myActivityTitle; }
    std::shared_ptr<platform::UIImage> activityImage() const override { return image; }
    bool canPerformWithActivityItems(const std::vector<std::any>& activityItems) override;
    void prepareWithActivityItems(const std::vector<std::any>& activityItems) override;
    std::shared_ptr<platform::UIViewController> activityViewController() override;
    void performActivity() override;
    // Stops observing, then reports the activity finished.
    void terminateActivity();

    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;

private:
    void observe(const char* name);

    std::weak_ptr<platform::UIActivityViewController> sheet_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
