/*
 * Builds the traits of the running device and merges partial trait sets. In a merge, an
 * unspecified value means no opinion and leaves the base value alone.
 */
#include "platform/uikit/UITraitCollection.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

UITraitCollection UITraitCollection::currentDeviceTraits() {
    UITraitCollection t;
    t.userInterfaceIdiom = UI_USER_INTERFACE_IDIOM();
    t.displayScale = UIScreen::mainScreen()->scale();
    if (t.userInterfaceIdiom == UIUserInterfaceIdiom::Pad) {
        t.horizontalSizeClass = UIUserInterfaceSizeClass::Regular;
        t.verticalSizeClass = UIUserInterfaceSizeClass::Regular;
    } else {
        // Only the height class depends on the orientation here: a phone turned to landscape goes
        // from regular to compact height, and its width stays compact.
        const bool landscape = UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
        t.horizontalSizeClass = UIUserInterfaceSizeClass::Compact;
        t.verticalSizeClass = landscape ? UIUserInterfaceSizeClass::Compact : UIUserInterfaceSizeClass::Regular;
    }
    return t;
}

// Compact width over regular by regular gives compact by regular. The force touch capability has
// no part in the merge and stays that of the base.
UITraitCollection UITraitCollection::overriddenBy(const UITraitCollection& o) const {
    UITraitCollection t = *this;
    if (o.horizontalSizeClass != UIUserInterfaceSizeClass::Unspecified) t.horizontalSizeClass = o.horizontalSizeClass;
    if (o.verticalSizeClass != UIUserInterfaceSizeClass::Unspecified) t.verticalSizeClass = o.verticalSizeClass;
    if (o.userInterfaceIdiom != UIUserInterfaceIdiom::Unspecified) t.userInterfaceIdiom = o.userInterfaceIdiom;
    // Zero is the unspecified scale.
    if (o.displayScale != 0) t.displayScale = o.displayScale;
    return t;
}

}  // namespace platform
