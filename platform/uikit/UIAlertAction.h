/*
 * Describes one button of an alert: its title, style, handler and enabled flag. The action only
 * stores them; UIAlertController places the button and calls the handler.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// UIAlertController tests only for Cancel, which it places apart and accepts once; the other
// styles share one path there.
enum class UIAlertActionStyle { Default = 0, Cancel, Destructive };

// A button of an alert or action sheet. Its handler runs after the alert
// has been dismissed.
class UIAlertAction : public std::enable_shared_from_this<UIAlertAction> {
public:
    using Handler = std::function<void(UIAlertAction&)>;

    static std::shared_ptr<UIAlertAction> actionWithTitle(std::optional<std::string> title, UIAlertActionStyle style,
                                                          Handler handler = {}) {
        return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
    }
    UIAlertAction(std::optional<std::string> title, UIAlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::optional<std::string>& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    // Checked at the tap, so a change takes effect even after the button is shown.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // May be empty, so test it before the call: calling an empty std::function throws.
    const Handler& handler() const { return handler_; }

private:
    std::optional<std::string> title_;
    UIAlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
};

}  // namespace platform
