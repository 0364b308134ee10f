/*
 * Assembles a back button as a custom view and wraps it in a bar button item. The title is settled
 * first, capitalised if long, because the same text is then both drawn and measured to find the
 * button's width. The shorter overload passes a very large width limit and the system tint to the
 * full one. The target is taken as a weak pointer, so the caller must keep it alive elsewhere.
 */
#include "ui/common/UIBarButtonItem+util.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"

namespace util {

namespace {

// No practical limit: the short form never cuts a title.
constexpr double kUnlimitedWidth = 100000;

}  // namespace

// Works by code point, and whitespace alone starts a new word: "o'NEIL-smith jr" becomes
// "O'neil-smith Jr". Whitespace is copied unchanged, so line breaks and double spaces survive.
std::string capitalizedString(const std::string& text) {
    std::string out;
    bool wordStart = true;
    for (const char32_t c : platform::unicode::decodeUTF8(text)) {
        if (platform::unicode::isWhitespaceOrNewline(c)) {
            platform::unicode::appendUTF8(out, c);
            wordStart = true;
            continue;
        }
        out += platform::unicode::encodeUTF8(wordStart ? platform::unicode::uppercase(c) : platform::unicode::lowercase(c));
        wordStart = false;
    }
    return out;
}

std::shared_ptr<platform::UIBarButtonItem> initWithBackButtonWithTitle(const std::optional<std::string>& title,
                                                                       const std::weak_ptr<void>& target,
                                                                       const std::string& selector,
                                                                       platform::UIControl::Action action,
                                                                       double maxWidth, const platform::UIColor& color) {
    std::string text = title.value_or("");
    // The length is counted in characters, not bytes, so accented letters do not push a short
    // title over the limit. A title of 21 characters stays as given; one of 22 is capitalised.
    if (platform::unicode::characterCount(text) >= kBackTitleCapitalisationLength) text = capitalizedString(text);

    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    // The tint colours the chevron; the title gets the same colour through its attributes below.
    button->setTintColor(color);
    // Without the chevron picture the button is still built, with its title alone.
    if (auto chevron = platform::UIImage::imageNamed(kBackIconImageName)) {
        button->setImage(chevron->stretchableImageWithLeftCapWidth(14, 0), platform::UIControlStateNormal);
    }
    button->titleEdgeInsets = platform::UIEdgeInsetsMake(0, -8, -2, 0);
    button->contentEdgeInsets = platform::UIEdgeInsetsMake(0, -8, 0, 0);
    const auto font = platform::UIFont::systemFontOfSize(17);
    const platform::NSAttributes attributes{{platform::NSFontAttributeName, font},
                                            {platform::NSForegroundColorAttributeName, color}};
    button->setAttributedTitle(platform::NSAttributedString(text, attributes), platform::UIControlStateNormal);
    // The title's width plus the insets' share (-8 + 0) plus 25 for the chevron.
    const double titleWidth = platform::UIStringDrawing::sizeWithFont(text, font).width;
    // A title 80.6 points wide gives 97.6, cut to 97; with a maxWidth of 90 the button is 90 wide.
    // The limit is applied after the cut, so a fractional maxWidth is kept as it is.
    const double width = std::min(std::trunc(titleWidth + kBackButtonExtraWidth), maxWidth);
    button->setFrame({{0, 0}, {width, kBackButtonHeight}});
    button->addTarget(target, selector, std::move(action), platform::UIControlEventTouchDown);
    return std::make_shared<platform::UIBarButtonItem>(button);
}

std::shared_ptr<platform::UIBarButtonItem> initWithBackButtonWithTitle(const std::optional<std::string>& title,
                                                                       const std::weak_ptr<void>& target,
                                                                       const std::string& selector,
                                                                       platform::UIControl::Action action) {
    // The app's main tint colour: the toolkit's tint until the appearance
    // settings choose another.
    return initWithBackButtonWithTitle(title, target, selector, std::move(action), kUnlimitedWidth,
                                       platform::UIColor::systemTintColor());
}

}  // namespace util
