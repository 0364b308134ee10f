/*
 * Fills the card grid from the container's sections and hands taps, finished drags and menu
 * actions back to the container. The container is looked up again for each request and may be
 * absent, in which case the grid reports no sections and the actions do nothing. One editing flag
 * drives reordering: changing it reloads the grid, and that reload decides afresh whether the drag
 * gesture exists and whether the cards jiggle. Scrolling holds the low-priority queue and the
 * jiggle, and the callbacks that end a drag or a deceleration release them again. A revealed title
 * works the same way: its index path is recorded first, then the card is rebuilt from it.
 */
#include "ui/browse/ItemCollectionViewController.h"

#include <cmath>

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "common/NSObject+block.h"
#include "items/CategoryInteractionController.h"
#include "common/SystemVersionManager.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "settings/PasteBaordManager.h"
#include "platform/uikit/UIStoryboard.h"
#include "store/EncFileManagement.h"
#include "ui/browse/BackgroundReusableView.h"
#include "ui/browse/BrowseAppearance.h"
#include "ui/cards/CardView.h"
#include "ui/browse/DetailViewSection.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/DisplayMode.h"
#include "ui/browse/ItemCollectionLayout.h"
#include "ui/browse/ItemKeyValue.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/QueueManager.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/browse/ThumbnailCollectionViewCell.h"

namespace kestrin {

namespace {


// A plain header with its title.
class SectionHeaderView : public platform::UICollectionReusableView {
public:
    using platform::UICollectionReusableView::UICollectionReusableView;
    // The label is made on first use and kept, so a reused header only gets a new text. It leaves
    // 16 points free on both sides: a header 320 wide gets a label 288 wide. The flexible width
    // and height keep those margins when the layout gives the header its real size.
    std::shared_ptr<platform::UILabel> titleLabel() {
        if (!label_) {
            label_ = std::make_shared<platform::UILabel>(platform::CGRect{{16, 0}, {bounds().size.width - 32, bounds().size.height}});
            label_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
            addSubview(label_);
        }
        return label_;
    }

private:
    std::shared_ptr<platform::UILabel> label_;
};

// Used for the layout's reference size, for the frame of a new header view, and as the answer for
// a layout that is not a flow layout.
constexpr double kHeaderHeight = 30;

}  // namespace

void ItemCollectionViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kMainStoryboard, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<ItemCollectionViewController>();
    });
}

// The base class needs a layout at construction. This one carries no card or header size yet;
// viewDidLoad replaces it with a configured one.
ItemCollectionViewController::ItemCollectionViewController()
    : platform::UICollectionViewController(std::make_shared<ItemCollectionLayout>()) {}

std::shared_ptr<platform::UIViewController> ItemCollectionViewController::childViewController() {
    return sharedAs<platform::UIViewController>();
}

void ItemCollectionViewController::viewDidLoad() {
    platform::UICollectionViewController::viewDidLoad();
    mainTintColor_ = BrowseAppearance::mainTintColor();
    auto layout = std::make_shared<ItemCollectionLayout>();
    // The card size is measured here, once per load. The layout and both cell factories below use
    // it, so a later change of title mode does not reach them through this method.
    layout->itemSize = itemSize();
    // The width can stay 0 because the layout makes headers as wide as the grid. The delegate
    // method for header sizes reads this value back for sections that have a name.
    layout->headerReferenceSize = {0, kHeaderHeight};
    auto grid = collectionView();
    grid->setCollectionViewLayout(layout);
    grid->setBackgroundColor(platform::UIColor::clearColor());
    const platform::CGSize size = itemSize();
    // The two cell kinds differ in the flag passed to make: true is the kind that shows its title
    // in the cell's own label, outside the card. The size is captured by value because the
    // factories run long after this method has returned.
    grid->registerClassForCell(
        [size](const std::string&) { return ThumbnailCollectionViewCell::make({{0, 0}, size}, false); }, kCellIdentifier);
    grid->registerClassForCell(
        [size](const std::string&) { return ThumbnailCollectionViewCell::make({{0, 0}, size}, true); },
        kFullScreenCellIdentifier);
    grid->registerClassForSupplementaryViewOfKind(
        [](const std::string&) { return std::make_shared<SectionHeaderView>(platform::CGRect{{0, 0}, {320, kHeaderHeight}}); },
        platform::UICollectionElementKindSectionHeader, kHeaderIdentifier);
    refreshData();
    grid->registerClassForSupplementaryViewOfKind(
        [](const std::string&) { return std::make_shared<BackgroundReusableView>(platform::CGRect{{0, 0}, {320, 100}}); },
        ItemCollectionLayout::kRowBackgroundKind, kBackgroundIdentifier);
}

void ItemCollectionViewController::viewWillAppear(bool animated) {
    platform::UICollectionViewController::viewWillAppear(animated);
    // No pressure-sensitive screen here: previews are not registered.
    if (editing_) {
        // restartJiggling is pauseJiggling(false), so each visible card gets a pause and then an
        // unpause, whatever state it was left in.
        pauseJiggling(true);
        restartJiggling();
    }
}

void ItemCollectionViewController::viewDidLayoutSubviews() {
    platform::UICollectionViewController::viewDidLayoutSubviews();
    adjustTopInset();
}

void ItemCollectionViewController::viewDidAppear(bool animated) {
    platform::UICollectionViewController::viewDidAppear(animated);
    // A layout pass may have run before the view was in a window, and adjustTopInset then takes
    // the inset as 0. By now the bar can be measured.
    adjustTopInset();
}

// Works out how far the navigation bar reaches over the grid, by comparing both edges in window
// coordinates. A bar ending at 64 over a grid starting at 0 gives an inset of 64; a grid that
// already starts at 64 gives 0. A hidden bar, or no window, gives 0 too.
void ItemCollectionViewController::adjustTopInset() {
    auto parent = parentController();
    auto navigation = parent ? parent->navigationController() : nullptr;
    auto window = view()->window();
    double top = 0;
    if (navigation && window && !navigation->isNavigationBarHidden()) {
        auto bar = navigation->navigationBar();
        const double barBottom = bar->convertPointToWindow({0, bar->bounds().size.height}).y;
        const double gridTop = view()->convertPointToWindow({0, 0}).y;
        top = std::max(0.0, barBottom - gridTop);
    }
    // This runs after every layout pass, so an unchanged inset must leave the grid alone; writing
    // it again could disturb the scroll position or cause another pass.
    if (top == topInset_) return;
    auto grid = collectionView();
    auto inset = grid->contentInset();
    inset.top = top;
    grid->setContentInset(inset);
    const auto offset = grid->contentOffset();
    // A grid resting at its top follows the new inset: with the inset going from 0 to 64, an
    // offset of 0 becomes -64 and the first row shows below the bar. A grid scrolled to 200 stays
    // there. The test needs the old inset, so topInset_ is updated last.
    if (offset.y <= -topInset_) grid->setContentOffset({offset.x, -top});
    topInset_ = top;
}

// Null when there is no container or no data model, so callers check the result before using it.
std::shared_ptr<ItemInterationController> ItemCollectionViewController::itemAt(const IndexPath& path) const {
    auto parent = parentController();
    return parent && parent->dataModel() ? parent->dataModel()->itemICatIndexPath(path) : nullptr;
}

// ---- Sizes and titles ----

bool ItemCollectionViewController::supportTitleModeExtented() { return SystemVersionManager::isIpad(); }

// A cell is the card plus room for its title. In the extended mode that room is two lines of the
// body font: a line height of 20 adds 40 points. Otherwise it is 30 points scaled by the card's
// ratio, so a ratio of 0.5 adds 15.
platform::CGSize ItemCollectionViewController::itemSize() const {
    const platform::CGSize card = EncFileManagement::expectedSizeForDocType(kCardFileType);
    const double ratio = EncFileManagement::expectedRatioForDocType(kCardFileType);
    if (DisplayMode::displayTitle() && supportTitleModeExtented()) {
        // The text itself does not matter, as only the height of one line is taken from it.
        const double h = platform::UIStringDrawing::sizeWithFont("test", BrowseAppearance::bodyFont()).height;
        return {card.width, card.height + 2 * h};
    }
    return {card.width, card.height + 30 * ratio};
}

std::optional<std::string> ItemCollectionViewController::titleForItemIC(ItemInterationController& item,
                                                                       const IndexPath& path) {
    auto parent = parentController();
    auto manager = parent ? parent->doubleProtectedManager() : nullptr;
    auto mode = parent ? parent->currentDisplayMode() : nullptr;
    // The strength order is recognised by its title, so kPasswordStrengthTitle must stay equal to
    // the title that display mode reports. Without a secondary key the item's ordinary title is
    // used.
    if (mode && mode->displayModeTitle() == kPasswordStrengthTitle && mode->secondaryInformationKey()) {
        // The secured value stays masked until the user reveals it.
        if (!revealed_.count(path)) return std::string(kMaskedText);
        // An item without a value for the key counts as an empty text. Even a revealed value still
        // passes through the protection manager, which has the last word on what is shown.
        const std::string value = ItemKeyValue::textForKey(item, *mode->secondaryInformationKey()).value_or("");
        return manager ? manager->offuscatedInformationForItem(value, item) : value;
    }
    return manager ? manager->offuscatedTitleForItem(item) : item.title();
}

void ItemCollectionViewController::revealSecondaryInformation(const IndexPath& path) {
    // The path has to be recorded before the reload, because rebuilding the cell asks
    // titleForItemIC again and that looks the path up.
    revealed_.insert(path);
    reloadItemAtIndexPaths({path});
}

// ---- Collection ----

long ItemCollectionViewController::numberOfSectionsInCollectionView(platform::UICollectionView&) {
    auto parent = parentController();
    return parent && parent->dataModel() ? static_cast<long>(parent->dataModel()->sectionCount()) : 0;
}

long ItemCollectionViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView&, long section) {
    auto parent = parentController();
    // The sign is tested before the cast: -1 turned into size_t would become a huge index.
    if (!parent || !parent->dataModel() || section < 0) return 0;
    auto s = parent->dataModel()->sectionAtIndex(static_cast<size_t>(section));
    return s ? static_cast<long>(s->itemICs().size()) : 0;
}

// Builds one card in a fixed order: pick the cell kind, look up the item, then set the state, the
// picture and the title. Cells are reused, so a property set in one branch needs its counterpart
// in the other, or the previous card's state shows through.
std::shared_ptr<platform::UICollectionViewCell> ItemCollectionViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& view, const IndexPath& path) {
    const bool titled = DisplayMode::displayTitle();
    // The extended layout needs both the title setting and a device that supports it; the same
    // pair of conditions decides itemSize and the row background.
    const bool extended = titled && supportTitleModeExtented();
    auto cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifierForIndexPath(extended ? kFullScreenCellIdentifier : kCellIdentifier, path));
    auto item = itemAt(path);
    if (!cell) return std::make_shared<platform::UICollectionViewCell>();
    if (!item) return cell;
    auto parent = parentController();
    auto card = cell->cardView();
    // The cell's long-press menu comes back through this delegate, to copyPasswordForCell and the
    // methods beside it.
    cell->delegate = std::dynamic_pointer_cast<MyMenuDelegate>(sharedAs<ItemCollectionViewController>());
    card->setFileType(kCardFileType);
    const int docType = item->docType();
    if (docType == CardView::DocTypeImage || docType == CardView::DocTypePDF || docType == CardView::DocTypeVideo ||
        docType == CardView::DocTypeOtherDocument) {
        card->setNeedSizeWarning(item->isMarkedTooBigForCloudKit());
    }
    card->setDocType(docType);
    cell->checkColor = mainTintColor_;
    cell->setIsChecked(parent && parent->isIndexPathChecked(path));
    if (collectionViewCanMoveItemAtIndexPath(view, path)) {
        // Both branches are needed, since a reused cell may still be jiggling from an earlier
        // editing session.
        cell->startJiggling();
    } else {
        cell->stopJiggling();
    }
    card->setFavorite(item->isFavorite());
    const auto title = titled ? titleForItemIC(*item, path) : std::nullopt;
    auto manager = parent ? parent->doubleProtectedManager() : nullptr;
    // The cell always draws the title itself (it may be masked, or a revealed
    // secret in the strength mode), so the card shows the plain picture: a
    // picture with the title drawn in would show it twice.
    card->setImage(manager ? manager->offuscatedThumbnailForItem(*item, false) : nullptr);
    // The title has one home per mode: the cell's label here, with the card's own title removed,
    // or the card below, with the cell's label blanked. Filling both would show it twice.
    if (extended) {
        cell->titleLabel()->setFont(BrowseAppearance::bodyFont());
        cell->setTitle(title && !title->empty() ? *title : std::string(" "));
        // The card already carries the favorite mark, set above, so the cell's own is switched
        // off.
        cell->setFavorite(false);
        card->setItemTitle(std::nullopt);
    } else {
        // The plain cell kind may have no label of its own, hence the test.
        if (cell->titleLabel()) cell->titleLabel()->setText(std::string(" "));
        // With titles switched off, title is nullopt here and clears whatever a reused card showed
        // before.
        card->setItemTitle(title);
        // A nearly opaque light band, so the title reads over any line of the card.
        if (card->titleView()) card->titleView()->setBackgroundColor(platform::UIColor::colorWithWhite(0.92, 0.9));
    }
    return cell;
}

std::shared_ptr<platform::UICollectionReusableView>
ItemCollectionViewController::collectionViewViewForSupplementaryElementOfKindAtIndexPath(platform::UICollectionView& view,
                                                                                        const std::string& kind,
                                                                                        const IndexPath& path) {
    if (kind == platform::UICollectionElementKindSectionHeader) {
        auto header = std::dynamic_pointer_cast<SectionHeaderView>(
            view.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, kHeaderIdentifier, path));
        auto parent = parentController();
        auto section = parent && parent->dataModel() ? parent->dataModel()->sectionAtIndex(static_cast<size_t>(path.section))
                                                     : nullptr;
        if (header) header->titleLabel()->setText(section ? section->sectionName() : std::string());
        return header;
    }
    if (kind == ItemCollectionLayout::kRowBackgroundKind) {
        auto background = std::dynamic_pointer_cast<BackgroundReusableView>(
            view.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, kBackgroundIdentifier, path));
        if (!background) return nullptr;
        if (DisplayMode::displayTitle() && supportTitleModeExtented()) {
            // Row backgrounds are reused as well, so one that carried the picture in the other
            // mode must lose it here. In the branch below the picture is looked up just for a view
            // that has none yet.
            background->setImage(nullptr);
        } else if (!background->imageView() || !background->imageView()->image()) {
            background->setImage(platform::UIImage::imageNamed(kBackgroundImageName));
        }
        return background;
    }
    return nullptr;
}

// The layout asks this for each section during its pass. A section without a name gets a height of
// 0, so its cards start right where the header would have been.
platform::CGSize ItemCollectionViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    platform::UICollectionView& view, platform::UICollectionViewLayout& layout, long section) {
    auto parent = parentController();
    auto s = parent && parent->dataModel() && section >= 0 ? parent->dataModel()->sectionAtIndex(static_cast<size_t>(section))
                                                           : nullptr;
    if (!s || s->sectionName().empty()) return {0, 0};
    (void)view;
    auto flow = dynamic_cast<platform::UICollectionViewFlowLayout*>(&layout);
    return flow ? flow->headerReferenceSize : platform::CGSize{0, kHeaderHeight};
}

void ItemCollectionViewController::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView& view,
                                                                          const IndexPath& path) {
    auto parent = parentController();
    if (!parent) return;
    // The container changes its selection first; the check mark below is then read back from it,
    // so the cell shows what the container decided and not merely that a tap happened.
    parent->didSelectItemAtIndexPath(path);
    if (!editing_) return;
    // The grid returns no cell for a card that is off screen. Such a card gets its mark when
    // collectionViewCellForItemAtIndexPath builds it.
    if (auto cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(view.cellForItemAtIndexPath(path))) {
        cell->setIsChecked(parent->isIndexPathChecked(path));
    }
}

// ---- The container's seam ----

void ItemCollectionViewController::refreshData() {
    // The right to reorder depends on the editing flag, the display mode and the category, so the
    // gesture is brought up to date whenever the data is. Before the view is loaded both steps do
    // nothing, and viewDidLoad calls this method again.
    activateReorderingGestures();
    if (isViewLoaded()) collectionView()->reloadData();
}

void ItemCollectionViewController::reloadItemAtIndexPaths(const std::vector<IndexPath>& paths) {
    if (isViewLoaded()) collectionView()->reloadItemsAtIndexPaths(paths);
}

void ItemCollectionViewController::scrollAtIndexPathAnimated(const std::optional<IndexPath>& path, bool animated) {
    if (path && isViewLoaded()) {
        collectionView()->scrollToItemAtIndexPath(*path, platform::UICollectionViewScrollPositionCenteredVertically,
                                                  animated);
    }
}

// The container's model must already lack these items when this is called, because the grid asks
// for the new counts during the batch and they have to match. Paths and sections both use the
// numbering from before the batch. The completion is copied, as it may run after this method has
// returned, and it may be empty.
void ItemCollectionViewController::removeItemsAtIndexPathsAndSections(const std::vector<IndexPath>& paths,
                                                                      const std::set<size_t>& sections,
                                                                      Completion completion) {
    auto grid = collectionView();
    grid->performBatchUpdates(
        [&] {
            if (!paths.empty()) grid->deleteItemsAtIndexPaths(paths);
            if (!sections.empty()) grid->deleteSections(std::vector<long>(sections.begin(), sections.end()));
        },
        [completion](bool) {
            if (completion) completion();
        });
}

// The paths name the places the items have after the insertion, and the model must already hold
// the items there.
void ItemCollectionViewController::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths, Completion completion) {
    auto grid = collectionView();
    grid->performBatchUpdates([&] { grid->insertItemsAtIndexPaths(paths); },
                              [completion](bool) {
                                  if (completion) completion();
                              });
}

void ItemCollectionViewController::insertSectionAtIndexSet(const std::set<size_t>& sections, Completion completion) {
    auto grid = collectionView();
    grid->performBatchUpdates([&] { grid->insertSections(std::vector<long>(sections.begin(), sections.end())); },
                              [completion](bool) {
                                  if (completion) completion();
                              });
}

platform::CGPoint ItemCollectionViewController::currentOffset() { return collectionView()->contentOffset(); }

void ItemCollectionViewController::setScrollingOffset(platform::CGPoint offset) {
    collectionView()->setContentOffset(offset, false);
    // The jump can pass through scrollViewDidScroll, which may hold the low queue. No drag or
    // deceleration callback follows a jump made in code, so the queue is released here.
    QueueManager::sharedInstance()->restartLowQueue();
}

std::shared_ptr<platform::UIView> ItemCollectionViewController::sourceViewForForceTouchRegistration() {
    return collectionView();
}

void ItemCollectionViewController::setChildEditing(bool editing) {
    // The flag goes first: refreshData reads it both to add or remove the gesture and to decide
    // whether the rebuilt cards jiggle.
    editing_ = editing;
    setEditing(editing, true);
    refreshData();
}

// ---- Reordering and jiggle ----

bool ItemCollectionViewController::isCollectionViewAllowedToReoder() {
    auto parent = parentController();
    if (!editing_ || !parent) return false;
    auto mode = parent->currentDisplayMode();
    auto category = parent->catIc();
    // Besides the search view this also covers a category whose smart view type is kAllCat;
    // neither can be reordered.
    const bool searchView = parent->smartViewType() == MultipleItemViewController::kSmartViewSearch ||
                            (category && category->smartViewType() == CategoryInteractionController::kAllCat);
    return mode && mode->canBeReorder() && !searchView;
}

bool ItemCollectionViewController::collectionViewCanMoveItemAtIndexPath(platform::UICollectionView&, const IndexPath&) {
    // The answer is the same for each path. The cell builder asks it too, so cards jiggle exactly
    // when they can be dragged.
    return isCollectionViewAllowedToReoder();
}

// Can be called any number of times: at most one recognizer is attached, a second call while
// reordering is allowed changes nothing, and losing the permission detaches it and drops it.
void ItemCollectionViewController::activateReorderingGestures() {
    if (!isViewLoaded()) return;
    auto grid = collectionView();
    if (isCollectionViewAllowedToReoder()) {
        if (longPressGesture_) return;
        longPressGesture_ = std::make_shared<platform::UILongPressGestureRecognizer>();
        longPressGesture_->setMinimumPressDuration(kReorderPressDuration);
        // The controller owns the recognizer, so the action holds the controller weakly; a strong
        // reference would keep both alive for good.
        std::weak_ptr<ItemCollectionViewController> weak = sharedAs<ItemCollectionViewController>();
        longPressGesture_->addTarget(weak, [weak](platform::UIGestureRecognizer& recognizer) {
            if (auto self = weak.lock()) self->handleLongGesture(recognizer);
        });
        grid->addGestureRecognizer(longPressGesture_);
    } else if (longPressGesture_) {
        grid->removeGestureRecognizer(longPressGesture_);
        longPressGesture_.reset();
    }
}

void ItemCollectionViewController::handleLongGesture(platform::UIGestureRecognizer& recognizer) {
    auto grid = collectionView();
    switch (recognizer.state()) {
        case platform::UIGestureRecognizerState::Began:
            // A press between cards finds no index path. The states that follow then do nothing,
            // because each of them tests currentlyMovedIndexPath_ before touching the grid.
            currentlyMovedIndexPath_ = grid->indexPathForItemAtPoint(recognizer.locationInView(grid.get()));
            if (currentlyMovedIndexPath_) grid->beginInteractiveMovementForItemAtIndexPath(*currentlyMovedIndexPath_);
            break;
        case platform::UIGestureRecognizerState::Changed:
            if (currentlyMovedIndexPath_) {
                grid->updateInteractiveMovementTargetPosition(recognizer.locationInView(recognizer.view().get()));
            }
            break;
        case platform::UIGestureRecognizerState::Ended:
            if (currentlyMovedIndexPath_) grid->endInteractiveMovement();
            currentlyMovedIndexPath_.reset();
            break;
        default:
            // Cancelled and failed presses end here: the card goes back to its old place and the
            // model is not asked to reorder.
            if (currentlyMovedIndexPath_) grid->cancelInteractiveMovement();
            currentlyMovedIndexPath_.reset();
            break;
    }
}

void ItemCollectionViewController::collectionViewMoveItemAtIndexPathToIndexPath(platform::UICollectionView&,
                                                                                const IndexPath& from,
                                                                                const IndexPath& to) {
    auto parent = parentController();
    if (!parent || !parent->dataModel() || !parent->catIc()) return;
    // The grid handles the move on screen itself, so the new order goes to the model alone and
    // nothing is reloaded here.
    parent->dataModel()->reorderFromIndexPathToInCategoryWithCommit(from, to, *parent->catIc(), true);
}

void ItemCollectionViewController::pauseJiggling(bool pause) {
    if (!isViewLoaded()) return;
    // Reaches the cells on screen at this moment. A card that scrolls in later gets its state from
    // the cell builder.
    for (const auto& visible : collectionView()->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(visible);
        if (!cell) continue;
        if (pause) {
            cell->pauseJiggling();
        } else {
            cell->unPauseJiggling();
        }
    }
}

bool ItemCollectionViewController::shouldPauseJigglingAnimation() {
    if (!isViewLoaded()) return false;
    auto grid = collectionView();
    return grid->isTracking() || grid->isDragging() || grid->isDecelerating();
}

// ---- Scrolling ----

bool ItemCollectionViewController::isScollingFast(platform::UIScrollView& scrollView) {
    const double now = platform::Clock::now();
    // Between two samples the answer is "fast", so the low queue stays held while scroll events
    // arrive close together.
    if (now - lastOffsetCapture_ <= kSampleInterval) return true;
    const platform::CGPoint offset = scrollView.contentOffset();
    // The factors reduce the test to a move of more than 1 point since the last sample: 3 points
    // give 0.03, above 0.01, while 1 point gives 0.01 and counts as slow. The direction does not
    // matter.
    const double speed = std::fabs((offset.y - lastOffset_.y) * 10.0 / 1000.0);
    // The sample is stored only when it is really taken, so small moves during skipped calls add
    // up until the next one.
    lastOffset_ = offset;
    lastOffsetCapture_ = now;
    return speed > 0.01;
}

// Each hold taken here has its release: endScrolling when the finger lifts, the low queue and the
// jiggle either at that point or when the deceleration ends.
void ItemCollectionViewController::scrollViewWillBeginDragging(platform::UIScrollView&) {
    if (auto parent = parentController()) parent->startScrolling();
    QueueManager::sharedInstance()->pauseLowQueue();
    pauseJiggling(true);
}

void ItemCollectionViewController::scrollViewDidScroll(platform::UIScrollView& scrollView) {
    if (isScollingFast(scrollView)) {
        QueueManager::sharedInstance()->pauseLowQueue();
    } else {
        QueueManager::sharedInstance()->restartLowQueue();
    }
}

void ItemCollectionViewController::scrollViewWillEndDraggingWithVelocityTargetContentOffset(platform::UIScrollView&,
                                                                                            platform::CGPoint velocity,
                                                                                            platform::CGPoint*) {
    // Without vertical speed no deceleration follows, so scrollViewDidEndDecelerating cannot be
    // relied on and its work is done from here. With speed, the queue and the jiggle stay held
    // until that callback.
    if (velocity.y == 0) {
        std::weak_ptr<ItemCollectionViewController> weak = sharedAs<ItemCollectionViewController>();
        // The jiggle resumes 0.1 s later. The controller may be gone by then, hence the weak
        // reference.
        block::performBlockZM([weak] {
            if (auto self = weak.lock()) self->restartJiggling();
        }, kSampleInterval);
        QueueManager::sharedInstance()->restartLowQueue();
    }
    // Ends the container's hold in both cases, even while the grid is still coasting.
    if (auto parent = parentController()) parent->endScrolling();
}

void ItemCollectionViewController::scrollViewDidEndDecelerating(platform::UIScrollView&) {
    QueueManager::sharedInstance()->restartLowQueue();
    pauseJiggling(false);
}

// ---- Zoom ----

ZoomingViewInfo ItemCollectionViewController::zoomingViewInfoForItemId(const std::string& itemID) {
    auto parent = parentController();
    auto path = parent && parent->dataModel() ? parent->dataModel()->indexPathForItemId(itemID) : std::nullopt;
    auto cell = path && isViewLoaded()
                    ? std::dynamic_pointer_cast<ThumbnailCollectionViewCell>(collectionView()->cellForItemAtIndexPath(*path))
                    : nullptr;
    // Needs a card that is on screen and in a view hierarchy. An unknown item, or one scrolled out
    // of sight, falls through to the whole view as the zoom's source.
    if (cell && cell->cardView() && cell->cardView()->superview()) {
        auto card = cell->cardView();
        // The card's frame is in its superview's coordinates and the zoom needs this view's. In an
        // unscrolled grid, a card at (5, 5) inside a superview at (100, 300) comes out at (105,
        // 305).
        const auto rect = card->superview()->convertRectToView(card->frame(), view().get());
        const auto center = card->superview()->convertPointToView(card->center(), view().get());
        return {card, rect, center};
    }
    return {view(), view()->bounds(), view()->center()};
}

// ---- Long-press menu ----

bool ItemCollectionViewController::canShowMenuForItemAtIndexPath(const IndexPath&) { return !editing_; }

bool ItemCollectionViewController::canPerformCopyPasswordAtIndexPath(const IndexPath& path) {
    auto parent = parentController();
    // The container decides per item; without a container the action is not offered.
    return parent && parent->supportCopyActionAtIndex(path);
}

bool ItemCollectionViewController::canPerformOpenURLAtIndexPath(const IndexPath& path) {
    auto parent = parentController();
    return parent && parent->supportBrowserActionAtIndex(path);
}

void ItemCollectionViewController::copyPasswordForCell(const std::shared_ptr<ThumbnailCollectionViewCell>& cell) {
    // The index path is asked for when the action runs, since a cell can show a different item
    // after a reload or a move. A cell the grid no longer shows has no path, and nothing is
    // copied.
    auto path = cell && isViewLoaded() ? collectionView()->indexPathForCell(cell.get()) : std::nullopt;
    auto item = path ? itemAt(*path) : nullptr;
    if (!item) return;
    // The pasteboard manager of the settings, which clears copied secrets, takes this over.
    if (auto password = item->mainPassword()) PasteBaordManager::sharedInstance()->setContentIntoPasteBoard(*password);
}

void ItemCollectionViewController::openPrivateBrowserForCell(const std::shared_ptr<ThumbnailCollectionViewCell>& cell) {
    auto path = cell && isViewLoaded() ? collectionView()->indexPathForCell(cell.get()) : std::nullopt;
    auto item = path ? itemAt(*path) : nullptr;
    auto parent = parentController();
    // The address is tested again here, independently of canPerformOpenURLAtIndexPath, so an item
    // without a usable one opens nothing.
    if (!item || !parent || !item->isMainURLAvailable()) return;
    parent->openPrivateBrowserWithICForItemIC(item);
}

void ItemCollectionViewController::viewInFullscreenForCell(const std::shared_ptr<ThumbnailCollectionViewCell>& cell) {
    auto path = cell && isViewLoaded() ? collectionView()->indexPathForCell(cell.get()) : std::nullopt;
    auto parent = parentController();
    // Passes on the path and not the item, so the container can find the card to animate from.
    if (path && parent) parent->openItemInFullscreenWithAnimationAtIndexPath(*path);
}

}  // namespace kestrin
