#pragma once

#include <memory>
#include <string>

namespace kestrin {

// What the item model hands an item's web login to when its address is
// opened outside the app: the browser-link manager of the password tools
// registers itself at start-up. With none registered nothing happens.
class ItemURLOpening {
public:
    virtual ~ItemURLOpening() = default;

    // Registers the receiver; null unregisters it (tests). Safe on any thread.
    static void setShared(std::shared_ptr<ItemURLOpening> receiver);
    // The registered receiver, or null.
    static std::shared_ptr<ItemURLOpening> shared();

    // The web login's address (made usable), password and login. Main thread.
    virtual void openURL(const std::string& url, const std::string& password, const std::string& login) const = 0;
};

}  // namespace kestrin
