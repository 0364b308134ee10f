#pragma once

#include <memory>

namespace kestrin {

class FullSizeCardLayout;

// The card drawings' part of the start-up: the item model draws its card
// pictures and previews through them, and the key screen of the PDF of all
// cards. Main thread; registering again replaces them.
class CardsScreens {
public:
    // Full-size cards are captured from `fullSizeCards`.
    static void registerScreens(std::shared_ptr<FullSizeCardLayout> fullSizeCards);
};

}  // namespace kestrin
