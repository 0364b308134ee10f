/*
 * Gives the screen its localized title when it is made and a white background once its view has
 * loaded.
 */
#include "shell/PlaceholderViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

PlaceholderViewController::PlaceholderViewController(const std::string& title) {
    setTitle(platform::NSLocalizedString(title));
}

void PlaceholderViewController::viewDidLoad() { view()->setBackgroundColor(platform::UIColor::whiteColor()); }

}  // namespace kestrin
