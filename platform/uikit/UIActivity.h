#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class UIImage;
class UIViewController;

// The built-in activity types of the activity sheet.
inline constexpr const char* UIActivityTypePostToFacebook = "com.apple.UIKit.activity.PostToFacebook";
inline constexpr const char* UIActivityTypePostToTwitter = "com.apple.UIKit.activity.PostToTwitter";
inline constexpr const char* UIActivityTypeMessage = "com.apple.UIKit.activity.Message";
inline constexpr const char* UIActivityTypeMail = "com.apple.UIKit.activity.Mail";
inline constexpr const char* UIActivityTypePrint = "com.apple.UIKit.activity.Print";
inline constexpr const char* UIActivityTypeCopyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";
inline constexpr const char* UIActivityTypeAssignToContact = "com.apple.UIKit.activity.AssignToContact";
inline constexpr const char* UIActivityTypeSaveToCameraRoll = "com.apple.UIKit.activity.SaveToCameraRoll";
inline constexpr const char* UIActivityTypeAddToReadingList = "com.apple.UIKit.activity.AddToReadingList";
inline constexpr const char* UIActivityTypeAirDrop = "com.apple.UIKit.activity.AirDrop";
inline constexpr const char* UIActivityTypePostToWeibo = "com.apple.UIKit.activity.PostToWeibo";
inline constexpr const char* UIActivityTypeOpenInIBooks = "com.apple.UIKit.activity.OpenInIBooks";

enum class UIActivityCategory { Action = 0, Share };

// An activity of the app's own in the activity sheet. It either shows a
// controller of its own (activityViewController) or works in performActivity;
// either way it ends with activityDidFinish.
class UIActivity : public std::enable_shared_from_this<UIActivity> {
public:
    virtual ~UIActivity() = default;
    static UIActivityCategory activityCategory() { return UIActivityCategory::Action; }

    virtual std::optional<std::string> activityType() const { return std::nullopt; }
    virtual std::optional<std::string> activityTitle() const { return std::nullopt; }
    virtual std::shared_ptr<UIImage> activityImage() const { return nullptr; }
    virtual bool canPerformWithActivityItems(const std::vector<std::any>&) { return false; }
    virtual void prepareWithActivityItems(const std::vector<std::any>&) {}
    virtual std::shared_ptr<UIViewController> activityViewController() { return nullptr; }
    virtual void performActivity() { activityDidFinish(false); }
    // Ends the activity; the activity sheet tells its completion handler.
    void activityDidFinish(bool completed);

    // For the activity sheet: told when the activity finishes.
    void setFinishHandler(std::function<void(bool)> handler) { finish_ = std::move(handler); }

private:
    std::function<void(bool)> finish_;
};

}  // namespace platform
