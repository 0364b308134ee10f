#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/tripin/LoginTripinCollectionCell.h"
#include "ui/auth/tripin/LoginTripinViewController.h"

namespace kestrin::test {

// The TriPin screen over a real key file whose main passcode is four colours
// (TriPin type), dealt from a repeatable source; keys are pressed through the
// terminal presenter by the digit they show, found by the part the person
// looks for ("C-Red").
class TripinScreenTest : public LoginScreenTest {
protected:
    static constexpr const char* kColours = "C-RedC-BlueC-GreenC-Yellow";

    void TearDown() override {
        tripin.reset();
        LoginScreenTest::TearDown();
    }

    void setUpTripinPasscode(const std::string& code = kColours) {
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
            code, std::string(PasswordTypes::kTriPin), "", "", "", ""));
    }

    std::shared_ptr<LoginTripinViewController> showTripinScreen(int mode = LoginController::Unlock, bool dark = false,
                                                                uint32_t seed = 7) {
        tripin = std::dynamic_pointer_cast<LoginTripinViewController>(
            LoginScreens::loginControllerForPasswordType(std::string(PasswordTypes::kTriPin)));
        EXPECT_TRUE(tripin);
        if (!tripin) return nullptr;
        tripin->setRandomSource([state = seed]() mutable {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        });
        tripin->setMode(mode);
        tripin->setIsDarkMode(dark);
        tripin->setDelegate(delegate);
        window = showInWindow(tripin);
        settle();
        return tripin;
    }

    // The number the terminal shows before the key that carries the part now.
    std::string digitOfKeyWith(const std::string& part) const {
        const auto& cells = tripin->contentData();
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].isKey() && (cells[i].color == part || cells[i].shape == part || cells[i].digit == part))
                return std::to_string(i + 1);
        ADD_FAILURE() << "no key carries " << part;
        return {};
    }
    // Presses, as a person would, the keys carrying the parts in turn.
    void pressKeysWith(const std::vector<std::string>& parts) {
        for (const auto& part : parts) run("tap " + digitOfKeyWith(part));
    }
    void enterColours(const std::vector<std::string>& parts) {
        pressKeysWith(parts);
        settle(LoginTripinViewController::kSubmitDelay);
    }

    // The keys drawn on screen, in cell order: digit, colour and shape as the
    // cell shows them; equal to the recorded deal when drawing and recording agree.
    std::vector<TripinButtonComponent> shownKeys() {
        std::vector<TripinButtonComponent> shown;
        auto keypad = tripin->collectionView();
        for (long i = 0; i < keypad->numberOfItemsInSection(0); ++i) {
            auto cell = std::dynamic_pointer_cast<LoginTripinCollectionCell>(keypad->cellForItemAtIndexPath({0, i}));
            if (!cell) continue;
            const std::string title = cell->titleLabel()->text().value_or("");
            if (title.empty()) continue;
            shown.emplace_back("D-" + title, cell->halfCircleImageView()->accessibilityLabel(),
                               cell->shapeImageView()->accessibilityLabel());
        }
        return shown;
    }
    std::vector<TripinButtonComponent> recordedKeys() const {
        std::vector<TripinButtonComponent> keys;
        for (const auto& cell : tripin->contentData())
            if (cell.isKey()) keys.push_back(cell);
        return keys;
    }

    std::shared_ptr<LoginTripinViewController> tripin;
};

}  // namespace kestrin::test
