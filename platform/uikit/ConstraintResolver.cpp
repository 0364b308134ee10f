/*
 * Computes frames for the subviews of one container that opted out of autoresizing, by passing
 * known values along their constraints until nothing changes. Each such view gets a Managed entry
 * with one Span per axis; other items only supply fixed values in the container's coordinates.
 * Layout::run gathers and sorts the constraints, propagates the equalities, fills gaps from the
 * intrinsic size and the current frame, clamps by the inequalities and writes the frames. An
 * equality never overwrites a value already known, so the order of constraints and steps decides
 * which one wins a conflict.
 */
#include "platform/uikit/ConstraintResolver.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIView.h"

namespace platform {

namespace {

enum class Axis { Horizontal, Vertical, None };

// A constraint whose first attribute has no axis here is skipped by both propagate and
// applyInequalities.
Axis axisOf(NSLayoutAttribute a) {
    switch (a) {
        case NSLayoutAttribute::Left:
        case NSLayoutAttribute::Right:
        case NSLayoutAttribute::Leading:
        case NSLayoutAttribute::Trailing:
        case NSLayoutAttribute::Width:
        case NSLayoutAttribute::CenterX:
            return Axis::Horizontal;
        case NSLayoutAttribute::Top:
        case NSLayoutAttribute::Bottom:
        case NSLayoutAttribute::Height:
        case NSLayoutAttribute::CenterY:
        case NSLayoutAttribute::Baseline:
        case NSLayoutAttribute::FirstBaseline:
            return Axis::Vertical;
        default:
            return Axis::None;
    }
}

enum class Part { Min, Max, Center, Size };

// Leading maps to the left edge and Trailing to the right. FirstBaseline stands for the top edge
// and Baseline for the bottom, so text metrics play no part. Width and Height reach the default.
Part partOf(NSLayoutAttribute a) {
    switch (a) {
        case NSLayoutAttribute::Left:
        case NSLayoutAttribute::Leading:
        case NSLayoutAttribute::Top:
        case NSLayoutAttribute::FirstBaseline:
            return Part::Min;
        case NSLayoutAttribute::Right:
        case NSLayoutAttribute::Trailing:
        case NSLayoutAttribute::Bottom:
        case NSLayoutAttribute::Baseline:
            return Part::Max;
        case NSLayoutAttribute::CenterX:
        case NSLayoutAttribute::CenterY:
            return Part::Center;
        default:
            return Part::Size;
    }
}

// What is known of one axis of one managed view.
struct Span {
    std::optional<double> min, max, center, size;

    // Fills the other values once two of them are known.
    void derive() {
        // The second round lets a value found late in the first serve a rule further up: with
        // center 50 and max 80, round one finds size 60 and round two gives min 20.
        for (int round = 0; round < 2; ++round) {
            if (min && max && !size) size = *max - *min;
            if (min && size && !max) max = *min + *size;
            if (max && size && !min) min = *max - *size;
            if (center && size && !min) min = *center - *size / 2;
            if (center && min && !size) size = 2 * (*center - *min);
            if (center && max && !size) size = 2 * (*max - *center);
            if (min && max && !center) center = (*min + *max) / 2;
            if (min && size && !center) center = *min + *size / 2;
        }
    }
    std::optional<double> get(Part p) const {
        switch (p) {
            case Part::Min: return min;
            case Part::Max: return max;
            case Part::Center: return center;
            case Part::Size: return size;
        }
        return std::nullopt;
    }
    // Takes a value only while its slot is empty, then derives the others. The result tells
    // propagate whether anything changed, which is what ends its loop.
    bool set(Part p, double v) {
        std::optional<double>& slot = p == Part::Min ? min : p == Part::Max ? max : p == Part::Center ? center : size;
        if (slot) return false;
        slot = v;
        derive();
        return true;
    }
    // These two are enough, since the frame is written from min and size alone.
    bool complete() const { return min && size; }
};

struct Managed {
    // Not owned: the container's list of subviews must keep the view alive for the whole run.
    UIView* view;
    Span h, v;
    Span& span(Axis a) { return a == Axis::Horizontal ? h : v; }
};

double rectValue(const CGRect& r, NSLayoutAttribute a) {
    const bool horizontal = axisOf(a) == Axis::Horizontal;
    const double lo = horizontal ? CGRectGetMinX(r) : CGRectGetMinY(r);
    const double len = horizontal ? r.size.width : r.size.height;
    switch (partOf(a)) {
        case Part::Min: return lo;
        case Part::Max: return lo + len;
        case Part::Center: return lo + len / 2;
        case Part::Size: return len;
    }
    return 0;
}

class Layout {
public:
    explicit Layout(UIView& container) : container_(container) {}

    void run() {
        for (const auto& sub : container_.subviews()) {
            if (!sub->translatesAutoresizingMaskIntoConstraints()) managed_.push_back({sub.get(), {}, {}});
        }
        if (managed_.empty()) return;
        collect();
        if (constraints_.empty()) return;
        // Required equalities first, then the others by priority.
        std::stable_sort(constraints_.begin(), constraints_.end(),
                         [](const auto& a, const auto& b) { return a->priority() > b->priority(); });
        propagate();
        // What the constraints leave open: intrinsic size, else the current frame.
        for (auto& m : managed_) {
            const CGSize intrinsic = m.view->intrinsicContentSize();
            if (!m.h.size && !m.h.center && !(m.h.min && m.h.max)) {
                // A negative intrinsic width means the view has none of its own (UIKit uses -1),
                // so the current frame's width is taken.
                m.h.set(Part::Size, intrinsic.width >= 0 ? intrinsic.width : m.view->frame().size.width);
            }
            if (!m.v.size && !m.v.center && !(m.v.min && m.v.max)) {
                m.v.set(Part::Size, intrinsic.height >= 0 ? intrinsic.height : m.view->frame().size.height);
            }
        }
        // A size just filled in can settle a neighbour, such as a view pinned to the trailing edge
        // of a label, so the equalities run again before the old frame origins are used.
        propagate();
        for (auto& m : managed_) {
            // set leaves filled slots alone, so an axis with a size but no position takes only its
            // origin from the current frame.
            if (!m.h.complete()) m.h.set(Part::Min, m.view->frame().origin.x);
            if (!m.v.complete()) m.v.set(Part::Min, m.view->frame().origin.y);
            if (!m.h.size) m.h.set(Part::Size, m.view->frame().size.width);
            if (!m.v.size) m.v.set(Part::Size, m.view->frame().size.height);
        }
        propagate();
        // Every span has its min and size by now, which the clamping relies on when it
        // dereferences them.
        applyInequalities();
        for (auto& m : managed_) {
            // Edges that crossed give a negative size, which is cut to zero: left 80 and right 60
            // make -20, so the width becomes 0.
            m.view->setFrame({{m.h.min.value_or(0), m.v.min.value_or(0)},
                              {std::max(0.0, m.h.size.value_or(0)), std::max(0.0, m.v.size.value_or(0))}});
        }
    }

private:
    Managed* managedFor(const UILayoutItem* item) {
        for (auto& m : managed_) {
            if (static_cast<const UILayoutItem*>(m.view) == item) return &m;
        }
        return nullptr;
    }

    bool mentionsManaged(const NSLayoutConstraint& c) {
        auto a = c.firstItem();
        auto b = c.secondItem();
        return (a && managedFor(a.get())) || (b && managedFor(b.get()));
    }

    // Gathers constraints from the container, its ancestors and the managed views, each listed
    // once and only if it mentions a managed view. The order matters: the stable sort keeps it
    // among equal priorities.
    void collect() {
        auto add = [&](UIView& v) {
            for (const auto& c : v.constraints()) {
                if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end() && mentionsManaged(*c)) {
                    constraints_.push_back(c);
                }
            }
        };
        for (UIView* v = &container_; v; v = v->superview().get()) add(*v);
        for (auto& m : managed_) add(*m.view);
    }

    // The value of an attribute of an item that is not laid out here, in the
    // container's coordinates; nullopt when unknown.
    std::optional<double> fixedValue(const std::shared_ptr<UILayoutItem>& item, NSLayoutAttribute a) {
        if (!item || a == NSLayoutAttribute::NotAnAttribute) return 0.0;
        // Subview frames are in the container's bounds coordinates, so its bounds are read here;
        // its frame would be in its parent's coordinates.
        if (item.get() == static_cast<UILayoutItem*>(&container_)) return rectValue(container_.bounds(), a);
        auto home = item->layoutContainerView();
        if (!home) return std::nullopt;
        CGRect r = item->layoutFrame();
        // The frame is in the coordinates of the item's home view, so it needs converting unless
        // that is the container itself.
        if (home.get() != &container_) r = home->convertRectToView(r, &container_);
        return rectValue(r, a);
    }

    // For a managed view nullopt means not known yet, and a later pass may find it; other items
    // are read from their fixed frames.
    std::optional<double> value(const std::shared_ptr<UILayoutItem>& item, NSLayoutAttribute a) {
        if (!item || a == NSLayoutAttribute::NotAnAttribute) return 0.0;
        if (auto* m = managedFor(item.get())) return m->span(axisOf(a)).get(partOf(a));
        return fixedValue(item, a);
    }

    // Repeats over the equalities until a whole pass fills no slot. A chain of views listed in
    // reverse order may settle only one link per pass, hence the repetition; the limit of 50
    // bounds the work.
    void propagate() {
        for (int pass = 0; pass < 50; ++pass) {
            bool changed = false;
            for (const auto& c : constraints_) {
                if (c->relation() != NSLayoutRelation::Equal) continue;
                auto first = c->firstItem();
                auto second = c->secondItem();
                const auto a1 = c->firstAttribute();
                const auto a2 = c->secondAttribute();
                if (axisOf(a1) == Axis::None) continue;
                auto* m1 = first ? managedFor(first.get()) : nullptr;
                auto* m2 = second ? managedFor(second.get()) : nullptr;
                const auto v2 = second ? value(second, a2) : std::optional<double>(0.0);
                if (m1 && v2) {
                    // Forward, first = multiplier * second + constant: half of a 320-point width
                    // plus 10 gives 170. Without a second item only the constant counts.
                    const double target = (second ? c->multiplier() * *v2 : 0) + c->constant();
                    changed |= m1->span(axisOf(a1)).set(partOf(a1), target);
                }
                const auto v1 = value(first, a1);
                // Backward, the same equation solved for the second item: first at 100 with
                // multiplier 1 and constant 8 puts the second at 92. A zero multiplier cannot be
                // inverted.
                if (m2 && v1 && c->multiplier() != 0 && axisOf(a2) != Axis::None) {
                    changed |= m2->span(axisOf(a2)).set(partOf(a2), (*v1 - c->constant()) / c->multiplier());
                }
            }
            if (!changed) return;
        }
    }

    // Runs once over the inequalities in priority order, so a later one sees the spans as the
    // earlier ones left them.
    void applyInequalities() {
        for (const auto& c : constraints_) {
            if (c->relation() == NSLayoutRelation::Equal) continue;
            auto first = c->firstItem();
            auto second = c->secondItem();
            const auto a1 = c->firstAttribute();
            auto* m1 = first ? managedFor(first.get()) : nullptr;
            if (!m1 || axisOf(a1) == Axis::None) continue;
            const auto v2 = second ? value(second, c->secondAttribute()) : std::optional<double>(0.0);
            if (!v2) continue;
            const double bound = (second ? c->multiplier() * *v2 : 0) + c->constant();
            Span& span = m1->span(axisOf(a1));
            const auto current = span.get(partOf(a1));
            if (!current) continue;
            // The slack of 1e-9 keeps rounding errors from counting as a violation.
            const bool violated = c->relation() == NSLayoutRelation::GreaterThanOrEqual ? *current < bound - 1e-9
                                                                                          : *current > bound + 1e-9;
            if (!violated) continue;
            // Move the view (or change its size) just enough, keeping the rest.
            const double delta = bound - *current;
            switch (partOf(a1)) {
                case Part::Size:
                    // Written directly, since set refuses a filled slot, so the three values must
                    // be kept in step here. The min edge stays: min 20 with a size cut from 200 to
                    // 150 gives max 170 and center 95.
                    span.size = bound;
                    span.max = *span.min + bound;
                    span.center = *span.min + bound / 2;
                    break;
                default:
                    // The span shifts and keeps its size: min 10 and size 50 with max held to 40
                    // give a delta of -20, so min -10 and max 40.
                    span.min = *span.min + delta;
                    span.max = *span.min + *span.size;
                    span.center = *span.min + *span.size / 2;
                    break;
            }
        }
    }

    UIView& container_;
    std::vector<Managed> managed_;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
};

}  // namespace

// The Layout lives for this one call, so nothing is remembered between layouts except the frames
// themselves.
void ConstraintResolver::layoutSubviews(UIView& container) { Layout(container).run(); }

}  // namespace platform
