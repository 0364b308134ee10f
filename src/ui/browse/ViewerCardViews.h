#pragma once

namespace kestrin {

// Gives the full-screen viewer the cards the lists draw: the list's card of
// an item as the light view of card and scan pages, the item's read-only
// live card (its template with background and values, no action button) as
// the full-size card page, and a scanned side as a card of the preview size.
// Installed with the browsing screens; main thread.
class ViewerCardViews {
public:
    static void install();
};

}  // namespace kestrin
