#pragma once

namespace platform {

class UISearchController;

// Told to update the results whenever the search text or activity changes.
class UISearchResultsUpdating {
public:
    virtual ~UISearchResultsUpdating() = default;
    virtual void updateSearchResultsForSearchController(UISearchController&) = 0;
};

}  // namespace platform
