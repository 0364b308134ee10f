#pragma once

#include <memory>
#include <string>

#include "ui/sync/SynchronizedContextAuthenticationViewControllerDelegate.h"

namespace platform {
class UIViewController;
}

namespace kestrin {

class ContextKey;
class ContextObject;
class ItemInterationController;

// The item browser's request for the passcode of the device whose key an item
// needs: the join screen names that device from its key record and, once the
// passcode is accepted, imports the keys of the item's store that it opens.
// Either way the screen is dismissed; after an import every thumbnail is
// drawn again ("needThumbnailFullRegeneration"). Main thread.
class ItemKeyAuthentication : public SynchronizedContextAuthenticationViewControllerDelegate {
public:
    // The key record of the device that wrote the item, in the item's store;
    // null when the store does not list it.
    static std::shared_ptr<ContextKey> keyRecordForItem(ItemInterationController& item);
    // The join screen (its navigation controller) for the item's store and
    // device; null while the screen is not registered.
    static std::shared_ptr<platform::UIViewController> makeScreen(const std::shared_ptr<ContextObject>& store,
                                                                  std::shared_ptr<ContextKey> key);

    void SynchronizedContextAuthentication(SynchronizedContextAuthenticationViewController& screen, bool success,
                                           const std::string& password, const std::string& passwordType) override;
    void SynchronizedContextAuthenticationUserDidCancelExternalAuthentication(
        SynchronizedContextAuthenticationViewController& screen) override;
};

}  // namespace kestrin
