#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIControl.h"

namespace platform {

class UILabel;
class UIImageView;

enum class UIButtonType { Custom = 0, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

// A button: a title, image and colours per control state, and the touches of a
// control. What a state does not set falls back to the normal state's.
class UIButton : public UIControl {
public:
    explicit UIButton(UIButtonType type = UIButtonType::Custom);
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    UIButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, UIControlState state);
    std::optional<std::string> titleForState(UIControlState state) const;
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    void setAttributedTitle(std::optional<NSAttributedString> title, UIControlState state);
    std::optional<NSAttributedString> attributedTitleForState(UIControlState state) const;
    void setTitleColor(std::optional<UIColor> color, UIControlState state);
    std::optional<UIColor> titleColorForState(UIControlState state) const;
    void setImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

    // The label and image view that show the current title and image (made on first use).
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();
    // Whether the view is the button's title label or image view (the
    // renderer draws the button's face itself, without them).
    bool isContentView(const UIView& view) const;
    // The font of the title: the title label's when it was made, else the type's default.
    UIFont titleFont() const;

    UIEdgeInsets titleEdgeInsets;
    UIEdgeInsets imageEdgeInsets;
    UIEdgeInsets contentEdgeInsets;
    bool adjustsImageWhenHighlighted = true;
    bool showsTouchWhenHighlighted = false;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<UIControlState, T>& values, UIControlState state) {
        auto it = values.find(state);
        if (it == values.end()) it = values.find(UIControlStateNormal);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void refreshContent();

    UIButtonType type_;
    std::map<UIControlState, std::optional<std::string>> titles_;
    std::map<UIControlState, std::optional<NSAttributedString>> attributedTitles_;
    std::map<UIControlState, std::optional<UIColor>> titleColors_;
    std::map<UIControlState, std::shared_ptr<UIImage>> images_;
    std::map<UIControlState, std::shared_ptr<UIImage>> backgroundImages_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
};

}  // namespace platform
