#pragma once

#include <optional>

#include "platform/uikit/UIView.h"

namespace kestrin {

// A view that keeps its background colour when a table cell highlights:
// setBackgroundColor is ignored; mySetBackgroundColor sets the colour.
class NoSelectionView : public platform::UIView {
public:
    using platform::UIView::UIView;

    void setBackgroundColor(std::optional<platform::UIColor>) override {}
    void mySetBackgroundColor(std::optional<platform::UIColor> color) {
        platform::UIView::setBackgroundColor(std::move(color));
    }
};

}  // namespace kestrin
