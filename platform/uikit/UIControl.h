#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/TargetActionList.h"
#include "platform/uikit/UIView.h"

namespace platform {

using UIControlEvents = unsigned;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
inline constexpr UIControlEvents UIControlEventEditingDidBegin = 1 << 16;
inline constexpr UIControlEvents UIControlEventEditingChanged = 1 << 17;
inline constexpr UIControlEvents UIControlEventEditingDidEnd = 1 << 18;
inline constexpr UIControlEvents UIControlEventEditingDidEndOnExit = 1 << 19;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x00000FFF;
inline constexpr UIControlEvents UIControlEventAllEditingEvents = 0x000F0000;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

using UIControlState = unsigned;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

enum class UIControlContentHorizontalAlignment { Center, Left, Right, Fill };

// A view that turns touches into control events and sends them, by
// target-action, to whoever registered for them. A touch that ends within 70
// points of the control counts as inside, as on the platform.
class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl& sender)>;

    using UIView::UIView;

    // Registers an action for the events. The target is held weakly and the
    // action runs only while it lives; `selector` names the action (for
    // removal), as "saveButtonPressed:".
    void addTarget(const std::weak_ptr<void>& target, const std::string& selector, Action action,
                   UIControlEvents events);
    // A registration without target (it always runs).
    void addTarget(std::nullptr_t, const std::string& selector, Action action, UIControlEvents events) {
        addTarget(std::weak_ptr<void>(), selector, std::move(action), events);
    }
    // Removes the target's actions for the events (every target's when the
    // target is null), only the named one when a selector is given.
    void removeTarget(const std::weak_ptr<void>& target, const std::string& selector, UIControlEvents events);
    void removeTarget(std::nullptr_t, const std::string& selector, UIControlEvents events) {
        removeTarget(std::weak_ptr<void>(), selector, events);
    }
    std::vector<std::shared_ptr<void>> allTargets() const { return actions_.targets(UIControlEventAllEvents); }
    // The selectors registered for a target (any when null) and an event.
    std::vector<std::string> actionsForTarget(const std::weak_ptr<void>& target, UIControlEvents event) const {
        return actions_.selectors(target, event);
    }
    // Sends the actions of the events now.
    virtual void sendActionsForControlEvents(UIControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isTracking() const { return tracking_; }
    UIControlState state() const;
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) { horizontalAlignment_ = a; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;

protected:
    // A completed tap inside the control (after TouchUpInside was sent);
    // switches and segmented controls change their value here.
    virtual void didTapInside(CGPoint) {}
    bool isInsideForTracking(CGPoint point) const;

private:
    TargetActionList<UIControl> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool inside_ = false;
    UIControlContentHorizontalAlignment horizontalAlignment_ = UIControlContentHorizontalAlignment::Center;
};

}  // namespace platform
