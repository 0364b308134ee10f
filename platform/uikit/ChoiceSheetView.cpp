/*
 * Builds the content of a choice sheet: a dimming view with a light panel at its bottom that holds
 * an optional centred title and one 44-point row per choice. Each setChoices call drops the
 * earlier subviews and places the rows from the current bounds, so the view needs its size first.
 */
#include "platform/uikit/ChoiceSheetView.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace platform {

ChoiceSheetView::ChoiceSheetView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

void ChoiceSheetView::setChoices(std::optional<std::string> title,
                                 const std::vector<std::pair<std::string, std::function<void()>>>& choices) {
    // Walks a copy, since removing a view changes the parent's own list.
    for (const auto& sub : std::vector<std::shared_ptr<UIView>>(subviews())) sub->removeFromSuperview();
    buttons_.clear();
    const double width = bounds().size.width - 20;
    // Rows end 10 points above the bottom: at height 600, a title and three choices start at 600 -
    // 176 - 10 = 414.
    double y = bounds().size.height - 44.0 * double(choices.size() + (title ? 1 : 0)) - 10;
    // The choices lie on a plain panel, never straight over the dimmed screen.
    auto panel = std::make_shared<UIView>(CGRect{{0, y - 10}, {bounds().size.width, bounds().size.height - y + 10}});
    panel->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    panel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    addSubview(panel);
    if (title) {
        auto label = std::make_shared<UILabel>(CGRect{{10, y}, {width, 44}});
        label->setText(title);
        label->setTextAlignment(NSTextAlignment::Center);
        addSubview(label);
        y += 44;
    }
    for (const auto& [caption, action] : choices) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(caption, UIControlStateNormal);
        button->setFrame({{10, y}, {width, 44}});
        // The closure keeps its own copy of the action, since `choices` belongs to the caller and
        // may be gone when the button is pressed.
        auto run = action;
        button->addTarget(nullptr, "choicePressed:", [run](UIControl&) {
            if (run) run();
        }, UIControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
        y += 44;
    }
}

}  // namespace platform
