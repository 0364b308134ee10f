/*
 * Ties a reusable view to its identifier and lets a layout place it through its attributes.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/uikit/UICollectionViewLayoutAttributes.h"
#include "platform/uikit/UIView.h"

namespace platform {

// A view a collection view reuses by identifier (cells, headers, footers).
class UICollectionReusableView : public UIView {
public:
    using UIView::UIView;
    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::optional<std::string> id) { reuseIdentifier_ = std::move(id); }
    // Does nothing here; a subclass overrides it to clear what the last use left behind.
    virtual void prepareForReuse() {}
    // An override that does not call this version must set frame, alpha and hidden itself.
    virtual void applyLayoutAttributes(const UICollectionViewLayoutAttributes& attributes) {
        setFrame(attributes.frame);
        setAlpha(attributes.alpha);
        setHidden(attributes.hidden);
    }

private:
    std::optional<std::string> reuseIdentifier_;
};

}  // namespace platform
