/*
 * Declares a reusable section view whose content view and labels stay null until their accessors
 * are first called.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

namespace platform {

class UILabel;

// A section header or footer view that a table reuses by identifier.
class UITableViewHeaderFooterView : public UIView {
public:
    explicit UITableViewHeaderFooterView(std::optional<std::string> reuseIdentifier = std::nullopt)
        : reuseIdentifier_(std::move(reuseIdentifier)) {}

    const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::optional<std::string> id) { reuseIdentifier_ = std::move(id); }
    std::shared_ptr<UIView> contentView();
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UILabel> detailTextLabel();
    // Tests for the label without creating it, which calling textLabel() would do.
    bool hasTextLabel() const { return textLabel_ != nullptr; }
    std::shared_ptr<UIView> backgroundView;
    // Does nothing by default; a subclass overrides it to drop what the previous section left
    // behind, since labels keep their text.
    virtual void prepareForReuse() {}

private:
    std::optional<std::string> reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
};

}  // namespace platform
