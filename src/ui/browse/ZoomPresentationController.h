#pragma once

#include "platform/uikit/UIPresentationController.h"

namespace kestrin {

// The custom presentation of an item's full view on a phone: it takes the
// whole screen and, as a full-screen presentation does, leaves the list's
// screen out once the zoom has run (the list is told it disappears and
// reappears). While the zoom runs the list shows below it.
class ZoomPresentationController : public platform::UIPresentationController {
public:
    using platform::UIPresentationController::UIPresentationController;
    bool shouldRemovePresentersView() override { return true; }
};

}  // namespace kestrin
