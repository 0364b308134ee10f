#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class FieldInteractionController;
class ItemInterationController;

// One web login of an item: its address, login and password fields, and what
// the browser learned about the page (the paths of the linked fields and the
// page address), stored encrypted on those fields. A missing field reads as
// empty and writes to it are skipped. The item is not owned: whoever made the
// web login keeps it alive. Main thread.
class URLInteractionController {
public:
    static std::shared_ptr<URLInteractionController> URLICWithURL(
        std::shared_ptr<FieldInteractionController> url, std::shared_ptr<FieldInteractionController> user,
        std::shared_ptr<FieldInteractionController> pass, const std::shared_ptr<ItemInterationController>& item);
    // The item's 0 to 2 web logins, the main one ("Url") first, then the
    // web-site one ("addWebsiteUrl"); `fieldName` keeps only that one.
    static std::vector<std::shared_ptr<URLInteractionController>> arrayOfICs(
        const std::shared_ptr<ItemInterationController>& item, const std::optional<std::string>& fieldName);

    const std::shared_ptr<FieldInteractionController>& URLFieldIC() const { return url_; }
    const std::shared_ptr<FieldInteractionController>& usernameFieldIC() const { return user_; }
    const std::shared_ptr<FieldInteractionController>& passwordFieldIC() const { return pass_; }
    std::shared_ptr<ItemInterationController> coordinatorItemIC() const { return item_.lock(); }

    // The page where the last link was made, else the typed address.
    std::string bestURL() const;
    std::string visibleURL() const;
    std::string login() const;
    std::string password() const;
    std::string loginPath() const;
    std::string passwordPath() const;
    int passwordSecurityLevel() const;

    // Stores the value, the element's path and the page address, then commits the item.
    void setUsername(const std::string& login, const std::string& javaPath, const std::string& atURL);
    void setPassword(const std::string& password, const std::string& javaPath, const std::string& atURL);
    // Clears both paths and the page address, then commits the item.
    void resetAssociatedInformation();
    // A synchronous save of the item, without change notification or thumbnail.
    void commitChanges();

private:
    std::shared_ptr<FieldInteractionController> url_;
    std::shared_ptr<FieldInteractionController> user_;
    std::shared_ptr<FieldInteractionController> pass_;
    std::weak_ptr<ItemInterationController> item_;
};

}  // namespace kestrin
