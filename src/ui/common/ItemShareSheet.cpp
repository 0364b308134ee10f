/*
 * Makes a share sheet through one registered maker, or builds a plain one from titles when none is
 * set.
 */
#include "ui/common/ItemShareSheet.h"

#include <any>
#include <string>

#include "items/ItemInterationController.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIActivityViewController.h"

namespace kestrin {

namespace {

ItemShareSheet::Maker& maker() {
    // Built on first use, so a maker can be registered even while other static objects are being
    // set up.
    static ItemShareSheet::Maker shared;
    return shared;
}

}  // namespace

void ItemShareSheet::registerMaker(Maker value) { maker() = std::move(value); }

std::shared_ptr<platform::UIActivityViewController> ItemShareSheet::sheetForItems(
    const Items& items, const std::shared_ptr<platform::UIViewController>& parent) {
    if (maker()) return maker()(items, parent);
    std::vector<std::any> titles;
    for (const auto& item : items) {
        // Null items are left out, while an item without a title still adds an empty text.
        if (item) titles.emplace_back(item->title().value_or(""));
    }
    return std::make_shared<platform::UIActivityViewController>(titles, std::vector<std::shared_ptr<platform::UIActivity>>{});
}

}  // namespace kestrin
