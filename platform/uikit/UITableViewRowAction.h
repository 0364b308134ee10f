/*
 * Describes one swipe button as a value object: style, title and handler are given at
 * construction, and whoever shows the button reads them back and calls the handler with the action
 * and the row's index path.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/UIColor.h"

namespace platform {

// Default and Destructive share the value 0, so they compare equal and cannot both be cases of one
// switch.
enum class UITableViewRowActionStyle { Default = 0, Destructive = 0, Normal = 1 };

// A button that a swipe on a row shows; its handler gets the row.
class UITableViewRowAction {
public:
    using Handler = std::function<void(UITableViewRowAction&, const NSIndexPath&)>;

    static std::shared_ptr<UITableViewRowAction> rowActionWithStyle(UITableViewRowActionStyle style,
                                                                    std::optional<std::string> title, Handler handler) {
        return std::make_shared<UITableViewRowAction>(style, std::move(title), std::move(handler));
    }
    UITableViewRowAction(UITableViewRowActionStyle style, std::optional<std::string> title, Handler handler)
        : style_(style), title_(std::move(title)), handler_(std::move(handler)) {}

    UITableViewRowActionStyle style() const { return style_; }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    // An empty std::function is accepted at construction, and calling one throws
    // std::bad_function_call, so test it before the call.
    const Handler& handler() const { return handler_; }
    std::optional<UIColor> backgroundColor;

private:
    UITableViewRowActionStyle style_;
    std::optional<std::string> title_;
    Handler handler_;
};

}  // namespace platform
