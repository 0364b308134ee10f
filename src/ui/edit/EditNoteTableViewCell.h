#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UILabel;
class UITextView;
}  // namespace platform

namespace kestrin {

// The item editor's row for a long text: a caption above a multi-line text
// view, which grows with its text (the editor sizes the row). No behaviour of
// its own: the editor is the text view's delegate. Main thread only.
class EditNoteTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "noteCell";

    explicit EditNoteTableViewCell(platform::UITableViewCellStyle style = platform::UITableViewCellStyle::Default,
                                   std::optional<std::string> reuseIdentifier = std::nullopt);

    // Made on first use (the cell must be owned by a shared pointer).
    const std::shared_ptr<platform::UILabel>& titleLabel() {
        installSubviews();
        return titleLabel_;
    }
    // Made on first use (the cell must be owned by a shared pointer).
    const std::shared_ptr<platform::UITextView>& fieldValue() {
        installSubviews();
        return fieldValue_;
    }

    void layoutSubviews() override;

private:
    // Puts the caption and value views into the content view, once.
    void installSubviews();
    bool subviewsInstalled_ = false;
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UITextView> fieldValue_;
};

}  // namespace kestrin
