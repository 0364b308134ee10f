#include "ui/browse/BrowseAppearance.h"

namespace kestrin {

// The app's default tint (the system blue) and body and caption sizes.
platform::UIColor BrowseAppearance::mainTintColor() { return platform::UIColor::colorWithRed(0.0, 0.478, 1.0, 1.0); }

platform::UIFont BrowseAppearance::bodyFont() { return platform::UIFont::systemFontOfSize(17); }

platform::UIFont BrowseAppearance::captionFont() { return platform::UIFont::systemFontOfSize(12); }

}  // namespace kestrin
