#pragma once

#include <any>
#include <memory>
#include <vector>

#include "ZMExtensions/ZMCarousselCollectionViewController.h"

namespace platform {
class NSTimer;
}

namespace zm {

// The paged carousel with content and a timer: every `animationDuration`
// seconds it scrolls forward one page; after the last page it scrolls onto a
// copy of the first page placed behind it (dummy mode) and jumps from there,
// unseen, to the real first page, so the slideshow loops for ever. A drag
// stops the timer until the page has settled. The owner tells it when the
// application goes to the background and comes back. Main thread only.
class ZMCarousselCollectionViewControllerAnimated : public ZMCarousselCollectionViewController {
public:
    explicit ZMCarousselCollectionViewControllerAnimated(std::shared_ptr<platform::UICollectionViewLayout> layout);
    ~ZMCarousselCollectionViewControllerAnimated() override;

    // Seconds between two automatic page changes.
    double animationDuration = 8.0;
    // When true: the first change comes as soon as the view appeared, and the
    // timer stops when the view goes away or the application goes to the background.
    bool automaticAnimation = false;
    // True from viewDidAppear to viewWillDisappear.
    bool controllerIsVisible = false;
    // True while the copy of the first page stands behind the last page.
    bool isDummyMode = false;
    // The repeating timer of the page changes, while one runs.
    const std::shared_ptr<platform::NSTimer>& timerAutoChangePage() const { return timer_; }

    // One element per real page; subclasses override it. This one logs
    // "to be subclass" and answers nothing.
    virtual std::vector<std::any> dataContent();
    // The element of an item (its row modulo the content count); an empty
    // std::any when there is no content.
    virtual std::any objectAtIndexPath(const platform::NSIndexPath& indexPath);

    // The content count, plus one in dummy mode, whatever the section.
    long collectionViewNumberOfItemsInSection(platform::UICollectionView& collectionView, long section) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    virtual void applicationWillEnterInForeground();
    virtual void applicationDidEnterInBackground();
    // Replaces any timer with a new repeating one of `animationDuration`.
    virtual void startAutoMove();
    virtual void stopAutoMove();
    // Scrolls, animated, to the item of section 0 when it exists.
    virtual void move(long page);
    // The timer's step: on from the page at the scroll position.
    virtual void moveNextPage();

    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;
    void didPageChange(long page) override;

    // Text that the base dataContent logs.
    static constexpr const char* kToBeSubclassMessage = "to be subclass";

private:
    std::shared_ptr<platform::NSTimer> timer_;
};

}  // namespace zm
