/*
 * Forwards to the shared sources and stores nothing, so a call gets the tint or font its source
 * answers at that moment.
 */
#include "ui/browse/BrowseAppearance.h"

#include "settings/UIFont+kestrin.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {

platform::UIColor BrowseAppearance::mainTintColor() { return AppearanceManager::sharedInstance()->mainTintColor(); }

platform::UIFont BrowseAppearance::bodyFont() { return customBody(); }

platform::UIFont BrowseAppearance::captionFont() { return customCaption1(); }

}  // namespace kestrin
