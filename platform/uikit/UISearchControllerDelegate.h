#pragma once

namespace platform {

class UISearchController;

// Told around the presentation and dismissal of the search.
class UISearchControllerDelegate {
public:
    virtual ~UISearchControllerDelegate() = default;
    virtual void willPresentSearchController(UISearchController&) {}
    virtual void didPresentSearchController(UISearchController&) {}
    virtual void willDismissSearchController(UISearchController&) {}
    virtual void didDismissSearchController(UISearchController&) {}
};

}  // namespace platform
