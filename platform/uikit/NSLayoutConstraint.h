#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/UILayoutItem.h"

namespace platform {

class UIView;

enum class NSLayoutAttribute {
    NotAnAttribute = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Leading = 5, Trailing = 6, Width = 7,
    Height = 8, CenterX = 9, CenterY = 10, Baseline = 11, FirstBaseline = 12
};
enum class NSLayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;

using NSLayoutFormatOptions = unsigned;

// One layout constraint, recorded as the platform writes it:
// first.attribute (relation) multiplier * second.attribute + constant. The
// items are held weakly; the view the constraint is added to (its owner) holds
// it. ConstraintResolver lays views out from these.
class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    static std::shared_ptr<NSLayoutConstraint> constraintWithItem(
        const std::shared_ptr<UILayoutItem>& item1, NSLayoutAttribute attribute1, NSLayoutRelation relation,
        const std::shared_ptr<UILayoutItem>& item2, NSLayoutAttribute attribute2, double multiplier, double constant);
    // The constraints of a visual format ("H:|-8-[label]-(>=8)-[button(==60)]-8-|").
    // A format that does not parse, or names a view the dictionary lacks, answers
    // nothing and fills the error.
    static std::vector<std::shared_ptr<NSLayoutConstraint>> constraintsWithVisualFormat(
        const std::string& format, NSLayoutFormatOptions options, const std::map<std::string, double>& metrics,
        const std::map<std::string, std::shared_ptr<UILayoutItem>>& views, Error* error = nullptr);
    // Activation adds each constraint to the nearest common ancestor of its items.
    static void activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    static void deactivateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

    NSLayoutConstraint(const std::shared_ptr<UILayoutItem>& item1, NSLayoutAttribute attribute1,
                       NSLayoutRelation relation, const std::shared_ptr<UILayoutItem>& item2,
                       NSLayoutAttribute attribute2, double multiplier, double constant);

    std::shared_ptr<UILayoutItem> firstItem() const { return first_.lock(); }
    NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
    NSLayoutRelation relation() const { return relation_; }
    std::shared_ptr<UILayoutItem> secondItem() const { return second_.lock(); }
    NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    // Changes the constant and asks the owner for a new layout.
    void setConstant(double constant);
    UILayoutPriority priority() const { return priority_; }
    void setPriority(UILayoutPriority priority) { priority_ = priority; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    bool isActive() const { return !owner_.expired(); }
    void setActive(bool active);

    bool firstItemIs(const UILayoutItem* item) const { return item && first_.lock().get() == item; }
    bool secondItemIs(const UILayoutItem* item) const { return item && second_.lock().get() == item; }

    // The view that holds the constraint.
    std::shared_ptr<UIView> ownerView() const { return owner_.lock(); }
    void setOwnerView(const std::shared_ptr<UIView>& owner) { owner_ = owner; }

private:
    std::weak_ptr<UILayoutItem> first_;
    NSLayoutAttribute firstAttribute_;
    NSLayoutRelation relation_;
    std::weak_ptr<UILayoutItem> second_;
    NSLayoutAttribute secondAttribute_;
    double multiplier_;
    double constant_;
    UILayoutPriority priority_ = UILayoutPriorityRequired;
    std::string identifier_;
    std::weak_ptr<UIView> owner_;
};

}  // namespace platform
