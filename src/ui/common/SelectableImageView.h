#pragma once

#include <memory>
#include <optional>

#include "platform/uikit/UIImageView.h"
#include "ui/common/SelectableImageViewDelegate.h"

namespace kestrin {

// An image view that shows a selection look over its picture: style 0 clears
// it; 1 an unselected mark, 2 and 3 a selected mark (the mark in `mainColor`
// in a white circle), 4 a busy mark with a spinner; styles 1 to 4 lay the
// overlay on white at 0.4 unless `noWhiteBackgroundInSelection` is set. A
// touch that ends on the view clears the selection and tells the delegate.
// Main thread.
class SelectableImageView : public platform::UIImageView {
public:
    enum Style : int { Cleared = 0, Unselected = 1, Selected = 2, SelectedAlternate = 3, InProgress = 4 };

    static constexpr const char* kSelectedImage = "SpringBoardSelectedItem";
    static constexpr const char* kUnselectedImage = "SpringBoardUnSelectedItem";
    static constexpr const char* kInProgressImage = "SpringBoardInProgressItem";

    using platform::UIImageView::UIImageView;

    // Held weakly.
    void setDelegate(const std::shared_ptr<SelectableImageViewDelegate>& delegate) { delegate_ = delegate; }
    bool noWhiteBackgroundInSelection() const { return noWhiteBackgroundInSelection_; }
    void setNoWhiteBackgroundInSelection(bool on) { noWhiteBackgroundInSelection_ = on; }
    const std::optional<platform::UIColor>& mainColor() const { return mainColor_; }
    void setMainColor(std::optional<platform::UIColor> color) { mainColor_ = std::move(color); }
    // The overlay; null while no selection shows.
    const std::shared_ptr<platform::UIImageView>& highlightView() const { return highlightView_; }

    // A selection overlay of `bounds`: the mark centred (not scaled) on the
    // background, following the view's size, with a turning white spinner at
    // its centre when `spinning`. Shared by the image views that show a
    // selection look.
    static std::shared_ptr<platform::UIImageView> makeSelectionOverlay(const platform::CGRect& bounds,
                                                                      std::shared_ptr<platform::UIImage> mark,
                                                                      bool spinning, const platform::UIColor& background);

    // Replaces any selection look by the style's (style 0, or one outside
    // 0 to 4, only clears it).
    void activateSelectionWithStyle(int style);
    bool needTransparentBackgroundWithStyle(int style) const;
    void clearSelection();
    // The selected mark filled in `mainColor` (the tint when unset), centred
    // in a white circle of the mark's size; null when the mark is missing.
    std::shared_ptr<platform::UIImage> selectedItemImage() const;

    void touchesBegan(const platform::UITouchSet&, const platform::UIEvent&) override {}
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet&, const platform::UIEvent&) override {}

private:
    std::weak_ptr<SelectableImageViewDelegate> delegate_;
    bool noWhiteBackgroundInSelection_ = false;
    std::optional<platform::UIColor> mainColor_;
    std::shared_ptr<platform::UIImageView> highlightView_;
};

}  // namespace kestrin
