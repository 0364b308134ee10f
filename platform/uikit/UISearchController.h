#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UISearchResultsUpdating.h"
#include "platform/uikit/UISearchControllerDelegate.h"

namespace platform {

class UISearchBar;
class UISearchController;

// A search bar and the screen of results it shows while searching. Editing
// the bar activates the search: the controller presents itself (with the
// results controller's view) over the nearest screen that defines the
// presentation context, and its updater hears of every text change. The
// results are hidden while the bar's field is empty. The bar's cancel button
// deactivates it.
class UISearchController : public UIViewController {
public:
    explicit UISearchController(std::shared_ptr<UIViewController> searchResultsController);

    std::shared_ptr<UISearchBar> searchBar();
    const std::shared_ptr<UIViewController>& searchResultsController() const { return results_; }
    std::shared_ptr<UISearchResultsUpdating> searchResultsUpdater() const { return updater_.lock(); }
    void setSearchResultsUpdater(const std::shared_ptr<UISearchResultsUpdating>& u) { updater_ = u; }
    std::shared_ptr<UISearchControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchControllerDelegate>& d) { delegate_ = d; }
    bool dimsBackgroundDuringPresentation = true;
    bool hidesNavigationBarDuringPresentation = true;

    bool isActive() const { return active_; }
    void setActive(bool active);

    void loadView() override;

private:
    void handle(int event);
    void showResultsForText();
    std::shared_ptr<UIViewController> contextController() const;

    std::shared_ptr<UIViewController> results_;
    std::shared_ptr<UISearchBar> bar_;
    std::weak_ptr<UISearchResultsUpdating> updater_;
    std::weak_ptr<UISearchControllerDelegate> delegate_;
    bool active_ = false;
};

}  // namespace platform
