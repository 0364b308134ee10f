#pragma once

#include <memory>

#include "platform/uikit/UICollectionReusableView.h"
#include "platform/uikit/UILabel.h"

namespace kestrin {

// A collection header that only exposes its title label (held weakly, as the
// label belongs to the header's view tree).
class HeaderReusableView : public platform::UICollectionReusableView {
public:
    using platform::UICollectionReusableView::UICollectionReusableView;

    std::shared_ptr<platform::UILabel> titleLabel() const { return titleLabel_.lock(); }
    void setTitleLabel(const std::shared_ptr<platform::UILabel>& label) { titleLabel_ = label; }

private:
    std::weak_ptr<platform::UILabel> titleLabel_;
};

}  // namespace kestrin
