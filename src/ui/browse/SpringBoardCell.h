#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "ui/browse/SpringBoardCellDelegate.h"

namespace platform {
class UILabel;
}

namespace kestrin {

// One picture of a springboard row, with an optional caption, a mask picture
// behind its content and a selection overlay. Styles: 0 none; 1 pressed (a
// white veil, no mark); 2 the unselected mark; 3 the selected mark in the
// app's tint; 4 the selected mark in colour theme 2; 5 the in-progress mark
// with a spinner. Styles 1 to 4 lay the overlay on a white veil unless
// `noWhiteBackgroundInSelection`. A touch that begins shows style 1; one that
// ends clears the selection and tells the delegate. Main thread.
class SpringBoardCell : public platform::UIImageView {
public:
    enum Style : int { None = 0, Pressed = 1, Unselected = 2, Selected = 3, SelectedTheme = 4, InProgress = 5 };

    static constexpr const char* kUnselectedImage = "SpringBoardUnSelectedItem";
    static constexpr const char* kSelectedImage = "SpringBoardSelectedItem";
    static constexpr const char* kInProgressImage = "SpringBoardInProgressItem";

    using platform::UIImageView::UIImageView;

    // Held weakly.
    std::shared_ptr<SpringBoardCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SpringBoardCellDelegate>& delegate) { delegate_ = delegate; }
    bool noWhiteBackgroundInSelection = false;

    // The overlay while a selection shows, else null.
    const std::shared_ptr<platform::UIImageView>& highlightView() const { return highlightView_; }
    // The picture behind the content, once a mask image was set.
    const std::shared_ptr<platform::UIImageView>& maskView() const { return maskView_; }
    // The caption, made on first use (clear, black, system 13, centred over the bounds).
    std::shared_ptr<platform::UILabel> titleLabel();

    void setTitle(const std::string& title);
    // Sets the title, then places the caption at (0, 110) over 220 x 16.
    void setTitleInRect(const std::string& title, const platform::CGRect& rect);
    void setMaskImage(const std::shared_ptr<platform::UIImage>& image);

    // Replaces the selection by the style's; style 0 (or one outside 0 to 5) only clears it.
    void activateSelectionWithStyle(int style);
    // The mark of a style: none for 0 and 1 (and unknown styles).
    std::shared_ptr<platform::UIImage> imageForStyle(int style) const;
    void clearSelection();

    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesMoved(const platform::UITouchSet&, const platform::UIEvent&) override {}
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) override;

private:
    std::weak_ptr<SpringBoardCellDelegate> delegate_;
    std::shared_ptr<platform::UIImageView> highlightView_;
    std::shared_ptr<platform::UIImageView> maskView_;
    std::shared_ptr<platform::UILabel> titleLabel_;
};

}  // namespace kestrin
