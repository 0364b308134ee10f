/*
 * Hands out the card views of the viewer, each from a registered function if there is one and
 * otherwise from a built-in default. The three functions live in one registry shared by the whole
 * process and guarded by a mutex. Each request copies its function under the lock and calls it
 * after the lock is released. The defaults for an item try its stored pictures and end in a plain
 * titled card, while a scanned side is shown as a picture only.
 */
#include "ui/viewer/QuickLookCardViews.h"

#include <mutex>

#include "items/ItemInterationController.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "store/EncFileManagement.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

struct Registry {
    std::mutex mutex;
    QuickLookCardViews::LightCard light;
    QuickLookCardViews::LiveCard live;
    QuickLookCardViews::ScanCard scan;
};

// The registry is made on first use, which C++ guarantees to happen once even across threads, so
// views can be registered during start-up whatever the order of static initialisation.
Registry& registry() {
    static Registry r;
    return r;
}

std::shared_ptr<platform::UIView> pictureView(const std::shared_ptr<platform::UIImage>& image, platform::CGSize size) {
    auto view = std::make_shared<platform::UIImageView>(platform::CGRect{{0, 0}, size});
    view->setImage(image);
    view->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    return view;
}

// An item whose card pictures are not drawn yet shows a plain card with its title.
std::shared_ptr<platform::UIView> cardView(ItemInterationController& item, const std::shared_ptr<platform::UIImage>& image,
                                           platform::CGSize size) {
    if (image) return pictureView(image, size);
    auto card = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, size});
    card->setBackgroundColor(platform::UIColor::lightGrayColor());
    card->layer()->cornerRadius = 10;
    auto title = std::make_shared<platform::UILabel>();
    // The title keeps 12 points on each side: a card 300 wide gives 276, and one narrower than 24
    // gives 0, not a negative width.
    title->setFrame({{12, 12}, {std::max(0.0, size.width - 24), 24}});
    title->setText(item.title().value_or(std::string()));
    card->addSubview(title);
    return card;
}

}  // namespace

// All three are replaced together under one lock, so passing an empty function for one kind drops
// what was registered for it before.
void QuickLookCardViews::registerViews(LightCard light, LiveCard live, ScanCard scan) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.light = std::move(light);
    r.live = std::move(live);
    r.scan = std::move(scan);
}

std::shared_ptr<platform::UIView> QuickLookCardViews::lightCard(ItemInterationController& item, platform::CGSize size) {
    // The copy lets the function run outside the lock. Called under it, a function that asked for
    // another card or registered views would block on this non-recursive mutex. The copy also
    // stays valid if another thread replaces the registered one meanwhile.
    LightCard light;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        light = r.light;
    }
    if (light) return light(item, size);
    return cardView(item, item.thumbnailCard(), size);
}

std::shared_ptr<platform::UIView> QuickLookCardViews::liveCard(ItemInterationController& item, platform::CGSize size) {
    LiveCard live;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        live = r.live;
    }
    if (live) return live(item, size);
    // The stored picture is tried first and the thumbnail second; with neither, cardView draws the
    // plain card with the title.
    auto image = item.imageForRatio(2);
    return cardView(item, image ? image : item.thumbnailCard(), size);
}

std::shared_ptr<platform::UIView> QuickLookCardViews::scanCard(const std::shared_ptr<platform::UIImage>& image,
                                                               bool favorite) {
    ScanCard scan;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        scan = r.scan;
    }
    if (scan) return scan(image, favorite);
    // There is no item here to take a title or size from, so the picture goes straight into a view
    // of the preview document size. The favourite flag matters only to a registered function.
    return pictureView(image, EncFileManagement::expectedSizeForDocType(FileTypePreviewFileDocument));
}

}  // namespace kestrin
