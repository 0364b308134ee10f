/*
 * Turns names and keys into a ready record: images and texts are resolved at creation, so readers
 * need no further lookup and a record keeps the language it was made in.
 */
#include "shell/KestrinAppModel.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"

namespace kestrin {

// Five of the six parameters are neighbouring strings of the same kind, so the compiler cannot
// catch two that are swapped; keep to the declared order.
std::shared_ptr<KestrinAppModel> KestrinAppModel::initWithAppIcon(const std::string& iconName,
                                                                  const std::string& titleKey,
                                                                  const std::string& descriptionKey,
                                                                  const std::string& descriptionImageName,
                                                                  const std::string& actionButtonImageName,
                                                                  const std::string& urlToOpen) {
    auto model = std::make_shared<KestrinAppModel>();
    model->appIcon = platform::UIImage::imageNamed(iconName);
    model->appTitle = platform::NSLocalizedString(titleKey);
    model->appDescription = platform::NSLocalizedString(descriptionKey);
    model->appDescriptionImage = platform::UIImage::imageNamed(descriptionImageName);
    model->actionButtonImage = platform::UIImage::imageNamed(actionButtonImageName);
    // Stored unchecked; an empty address is allowed and reaches the reader as it is.
    model->urlToOpen = urlToOpen;
    return model;
}

}  // namespace kestrin
