#pragma once

#include <memory>
#include <string>

namespace platform {
class UIImage;
}

namespace kestrin {

// One edition of the product for another platform, as the other-apps screen
// lists it. A value made once and read. Main thread (images and texts come
// from the main bundle).
class KestrinAppModel {
public:
    std::shared_ptr<platform::UIImage> appIcon;
    std::string appTitle;
    std::string appDescription;
    std::shared_ptr<platform::UIImage> appDescriptionImage;
    // Kept for the action button; the cell does not use it.
    std::shared_ptr<platform::UIImage> actionButtonImage;
    // The page the cell opens; may be empty.
    std::string urlToOpen;

    // A new record: the three images by name (a name not found gives none),
    // the title and description localised from their keys, the address kept
    // as given.
    static std::shared_ptr<KestrinAppModel> initWithAppIcon(const std::string& iconName, const std::string& titleKey,
                                                            const std::string& descriptionKey,
                                                            const std::string& descriptionImageName,
                                                            const std::string& actionButtonImageName,
                                                            const std::string& urlToOpen);
};

}  // namespace kestrin
