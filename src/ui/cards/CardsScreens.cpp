#include "ui/cards/CardsScreens.h"

#include "ui/cards/EnterPasswordViewController.h"
#include "ui/cards/ItemImageRendererUIKit.h"

namespace kestrin {

void CardsScreens::registerScreens() {
    registerItemImages();
    EnterPasswordViewController::registerStoryboard();
}

}  // namespace kestrin
