/*
 * Registers, at start-up, the item image drawing based on the full-size card layout and the key
 * screen's storyboard scene.
 */
#include "ui/cards/CardsScreens.h"

#include <utility>

#include "ui/cards/EnterPasswordViewController.h"
#include "ui/cards/ItemImageRendererUIKit.h"

namespace kestrin {

void CardsScreens::registerScreens(std::shared_ptr<FullSizeCardLayout> fullSizeCards) {
    registerItemImages(std::move(fullSizeCards));
    EnterPasswordViewController::registerStoryboard();
}

}  // namespace kestrin
