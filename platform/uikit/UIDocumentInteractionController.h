#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIDocumentInteractionControllerDelegate.h"

namespace platform {

class UIDocumentInteractionController;
class UIView;
class UIViewController;
class UIBarButtonItem;
class UIImage;

// "Open in" and preview of a file, as a recorder: there are no other apps on
// this device unless a test declares some. Presenting a menu answers whether
// an app could take the file and records the request; a user's choice of an
// app is recorded with the file it was sent.
class UIDocumentInteractionController : public std::enable_shared_from_this<UIDocumentInteractionController> {
public:
    static std::shared_ptr<UIDocumentInteractionController> interactionControllerWithURL(std::filesystem::path url);
    explicit UIDocumentInteractionController(std::filesystem::path url) : url_(std::move(url)) {}

    // The apps that can open documents (empty unless a test says otherwise).
    static void setAvailableApplications(std::vector<std::string> names);
    static const std::vector<std::string>& availableApplications();
    struct Request {
        std::string kind;  // "openIn", "options", "preview", "sent"
        std::filesystem::path file;
        std::string application;
    };
    // What was asked of document interaction in this process, oldest first.
    static const std::vector<Request>& requests();
    static void clearRequests();

    const std::filesystem::path& URL() const { return url_; }
    void setURL(std::filesystem::path url) { url_ = std::move(url); }
    std::string name() const { return name_ ? *name_ : url_.filename().string(); }
    void setName(std::string name) { name_ = std::move(name); }
    std::optional<std::string> UTI;
    std::shared_ptr<UIDocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIDocumentInteractionControllerDelegate>& d) { delegate_ = d; }

    bool presentOpenInMenuFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view, bool animated);
    bool presentOpenInMenuFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    bool presentOptionsMenuFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view, bool animated);
    bool presentOptionsMenuFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    // Asks the delegate for the controller to preview from; answers whether there is one.
    bool presentPreviewAnimated(bool animated);
    void dismissMenuAnimated(bool animated);
    void dismissPreviewAnimated(bool) {}
    bool isMenuShown() const { return menuShown_; }

    // The user sends the file to one of the available apps from the open menu.
    bool userOpenInApplication(const std::string& application);

private:
    bool presentMenu(const std::string& kind);

    std::filesystem::path url_;
    std::optional<std::string> name_;
    std::weak_ptr<UIDocumentInteractionControllerDelegate> delegate_;
    bool menuShown_ = false;
    std::string menuKind_;
};

}  // namespace platform
