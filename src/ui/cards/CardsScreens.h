#pragma once

namespace kestrin {

// The card drawings' part of the start-up: the item model draws its card
// pictures and previews through them, and the key screen of the PDF of all
// cards. Main thread; registering again replaces them.
class CardsScreens {
public:
    static void registerScreens();
};

}  // namespace kestrin
