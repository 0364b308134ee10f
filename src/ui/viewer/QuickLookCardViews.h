#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/CGGeometry.h"

namespace platform {
class UIImage;
class UIView;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// The card views the viewer's card and scan pages show. The card screens
// register their own views at start-up; until then (and in the viewer's own
// tests) each is a picture view of the item's stored card pictures.
class QuickLookCardViews {
public:
    // The card as the lists show it, at `size`.
    using LightCard = std::function<std::shared_ptr<platform::UIView>(ItemInterationController&, platform::CGSize)>;
    // The read-only live card of the item, at `size`.
    using LiveCard = std::function<std::shared_ptr<platform::UIView>(ItemInterationController&, platform::CGSize)>;
    // A scanned side as a card of the preview size, with the favourite mark when asked.
    using ScanCard = std::function<std::shared_ptr<platform::UIView>(const std::shared_ptr<platform::UIImage>&,
                                                                     bool favorite)>;

    // Empty functions bring the defaults back.
    static void registerViews(LightCard light, LiveCard live, ScanCard scan);

    static std::shared_ptr<platform::UIView> lightCard(ItemInterationController& item, platform::CGSize size);
    static std::shared_ptr<platform::UIView> liveCard(ItemInterationController& item, platform::CGSize size);
    static std::shared_ptr<platform::UIView> scanCard(const std::shared_ptr<platform::UIImage>& image, bool favorite);
};

}  // namespace kestrin
