/*
 * Records linear relations between two layout items and decides which view holds them. Activation
 * maps both items to views, finds the nearest view that contains both, and hands the constraint to
 * it; deactivation asks the recorded owner to drop it. Being active means no more than having a
 * living owner, so the weak owner reference is the shared state that both directions read.
 */
#include "platform/uikit/NSLayoutConstraint.h"

#include <vector>

#include "platform/uikit/UIView.h"
#include "platform/uikit/VisualFormatParser.h"

namespace platform {

namespace {

// The view an item lives in for the purpose of finding a common ancestor.
std::shared_ptr<UIView> anchorView(const std::shared_ptr<UILayoutItem>& item) {
    // A null item is legal: a constraint such as width = 60 has no second item, and a weakly held
    // item may have died.
    if (!item) return nullptr;
    if (auto* view = item->layoutItemView()) return std::static_pointer_cast<UIView>(view->shared_from_this());
    return item->layoutContainerView();
}

// Climbs from `a` and returns the first view that `b` descends from. With one side null the other
// is the answer; views in separate trees give null.
std::shared_ptr<UIView> commonAncestor(const std::shared_ptr<UIView>& a, const std::shared_ptr<UIView>& b) {
    if (!a) return b;
    if (!b) return a;
    for (auto v = a; v; v = v->superview()) {
        if (b->isDescendantOfView(v.get())) return v;
    }
    return nullptr;
}

}  // namespace

NSLayoutConstraint::NSLayoutConstraint(const std::shared_ptr<UILayoutItem>& item1, NSLayoutAttribute attribute1,
                                       NSLayoutRelation relation, const std::shared_ptr<UILayoutItem>& item2,
                                       NSLayoutAttribute attribute2, double multiplier, double constant)
    : first_(item1), firstAttribute_(attribute1), relation_(relation), second_(item2), secondAttribute_(attribute2),
      multiplier_(multiplier), constant_(constant) {}

std::shared_ptr<NSLayoutConstraint> NSLayoutConstraint::constraintWithItem(
    const std::shared_ptr<UILayoutItem>& item1, NSLayoutAttribute attribute1, NSLayoutRelation relation,
    const std::shared_ptr<UILayoutItem>& item2, NSLayoutAttribute attribute2, double multiplier, double constant) {
    return std::make_shared<NSLayoutConstraint>(item1, attribute1, relation, item2, attribute2, multiplier, constant);
}

std::vector<std::shared_ptr<NSLayoutConstraint>> NSLayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, NSLayoutFormatOptions, const std::map<std::string, double>& metrics,
    const std::map<std::string, std::shared_ptr<UILayoutItem>>& views, Error* error) {
    return VisualFormatParser::parse(format, metrics, views, error);
}

void NSLayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    // With no living owner the new constant is just stored.
    if (auto owner = owner_.lock()) owner->setNeedsLayout();
}

void NSLayoutConstraint::setActive(bool active) {
    // Stops a second activation from adding the constraint twice.
    if (active == isActive()) return;
    auto self = shared_from_this();
    if (!active) {
        if (auto owner = owner_.lock()) owner->removeConstraint(self);
        return;
    }
    auto a = anchorView(firstItem());
    auto b = anchorView(secondItem());
    auto owner = commonAncestor(a, b);
    // Without a common ancestor the constraint stays inactive. owner_ is not written here; it
    // changes through setOwnerView.
    if (owner) owner->addConstraint(self);
}

void NSLayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (const auto& c : constraints) c->setActive(true);
}

void NSLayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (const auto& c : constraints) c->setActive(false);
}

}  // namespace platform
