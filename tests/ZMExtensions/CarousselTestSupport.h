/*
 * Carousel controllers and a cell for the carousel tests, with just enough behaviour to load and
 * show pages. Both controllers register their cell under "Page" and dequeue by that name. What the
 * collection view asked for is kept in public counters and maps that a test can read directly.
 */
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "ZMExtensions/ZMCarousselCollectionViewController.h"
#include "ZMExtensions/ZMCarousselCollectionViewControllerAnimated.h"
#include "ZMExtensions/ZMCollectionViewCell.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"

namespace zm::test {

// A horizontally scrolling flow layout, as the storyboard of a carousel sets it.
inline std::shared_ptr<platform::UICollectionViewFlowLayout> horizontalLayout() {
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    layout->scrollDirection = platform::UICollectionViewScrollDirection::Horizontal;
    return layout;
}

// A row-driven cell that counts its hooks.
class HookCell : public zm::ZMCollectionViewCell {
public:
    // Counted rather than flagged, so a test can notice a hook that runs twice.
    void cellWillDisplay() override { ++willDisplay; }
    void cellDidDisappear() override { ++didDisappear; }
    int willDisplay = 0;
    int didDisappear = 0;
};

// A paged carousel of `count` pages of row-driven cells.
class PagedCarousel : public zm::ZMCarousselCollectionViewController {
public:
    explicit PagedCarousel(long count) : ZMCarousselCollectionViewController(horizontalLayout()), count(count) {}
    void viewDidLoad() override {
        // Registered before the base class loads, so that the identifier is known to whatever the
        // base does there; dequeuing an unregistered identifier is an error in UIKit.
        collectionView()->registerClassForCell<HookCell>("Page");
        ZMCarousselCollectionViewController::viewDidLoad();
    }
    // The same count is given for any section.
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) override { return count; }
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& view, const platform::NSIndexPath& indexPath) override {
        return view.dequeueReusableCellWithReuseIdentifierForIndexPath("Page", indexPath);
    }
    long count;
};

// An auto-advancing carousel over a list of texts.
class TextCarousel : public zm::ZMCarousselCollectionViewControllerAnimated {
public:
    explicit TextCarousel(std::vector<std::string> texts)
        : ZMCarousselCollectionViewControllerAnimated(horizontalLayout()), texts(std::move(texts)) {}
    void viewDidLoad() override {
        // Registered ahead of the base call for the same reason as in PagedCarousel.
        collectionView()->registerClassForCell<platform::UICollectionViewCell>("Page");
        ZMCarousselCollectionViewControllerAnimated::viewDidLoad();
    }
    std::vector<std::any> dataContent() override {
        ++contentCalls;
        // Each element is wrapped as a std::string, the exact type that the any_cast in the cell
        // method needs; another type would make it throw.
        return std::vector<std::any>(texts.begin(), texts.end());
    }
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& view, const platform::NSIndexPath& indexPath) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifierForIndexPath("Page", indexPath);
        // Records the text by row. A row asked for again overwrites its entry, so the map holds
        // the latest text and not the number of requests.
        shown[indexPath.row] = std::any_cast<std::string>(objectAtIndexPath(indexPath));
        return cell;
    }
    std::vector<std::string> texts;
    std::map<long, std::string> shown;
    // Tells how often the base class asked for the data.
    int contentCalls = 0;
};

}  // namespace zm::test
