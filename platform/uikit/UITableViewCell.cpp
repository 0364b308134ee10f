/*
 * Builds a table row from views made on demand and places them by hand. The label, detail label
 * and image accessors put their view into the content view on first request and ask for a layout.
 * Accessories are direct subviews of the cell instead, so they sit beside the content view rather
 * than in it. The accessory and editing setters also request a layout; layoutSubviews then divides
 * the row's width between indent, content and accessory, and places only views that already exist.
 */
#include "platform/uikit/UITableViewCell.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"

namespace platform {

namespace {

constexpr double kAccessoryWidth = 38;
// Space right of an accessory view that has its own size.
constexpr double kAccessoryMargin = 15;
constexpr double kEditingIndent = 38;

}  // namespace

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UIView(CGRect{{0, 0}, {320, 44}}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

std::shared_ptr<UIView> UITableViewCell::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<UIView>(bounds());
        contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 keeps the content view behind an accessory that was added before the content
        // view was first asked for.
        insertSubviewAtIndex(contentView_, 0);
    }
    return contentView_;
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<UILabel>();
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    // Callers must expect null here, and asking creates nothing, so a default cell keeps its
    // full-width title.
    if (style_ == UITableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<UILabel>();
        detailTextLabel_->setTextColor(style_ == UITableViewCellStyle::Value1 ? UIColor::grayColor()
                                                                              : UIColor::blackColor());
        contentView()->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        contentView()->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    accessoryType_ = type;
    const bool detail = type == UITableViewCellAccessoryType::DetailDisclosureButton ||
                        type == UITableViewCellAccessoryType::DetailButton;
    // The button is made only on entering a detail type and dropped on leaving both, so switching
    // from one detail type to the other keeps the same button and its target.
    if (detail && !accessoryButton_) {
        accessoryButton_ = std::make_shared<UIButton>(UIButtonType::DetailDisclosure);
        // The cell owns the button and the button holds this handler, so a strong capture would
        // form a cycle and the cell would never be freed. shared_from_this also requires a
        // shared_ptr to own the cell already, which rules out setting a detail type in a
        // constructor.
        std::weak_ptr<UITableViewCell> weak = std::static_pointer_cast<UITableViewCell>(shared_from_this());
        accessoryButton_->addTarget(nullptr, "accessoryButtonTapped:", [weak](UIControl&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto table = self->tableView()) table->accessoryButtonTappedForCell(self);
        }, UIControlEventTouchUpInside);
        addSubview(accessoryButton_);
    } else if (!detail && accessoryButton_) {
        accessoryButton_->removeFromSuperview();
        accessoryButton_.reset();
    }
    setNeedsLayout();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    // The old view leaves the cell before its pointer is overwritten; passing null just clears the
    // accessory.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void UITableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    // Reads the field, not the accessor, so selecting a cell does not create a label. With
    // selection style None the cell still counts as selected, but its label stays unhighlighted.
    if (textLabel_) textLabel_->setHighlighted(selected && selectionStyle_ != UITableViewCellSelectionStyle::None);
}

void UITableViewCell::setHighlighted(bool highlighted, bool) { highlighted_ = highlighted; }

void UITableViewCell::setEditing(bool editing, bool) {
    editing_ = editing;
    setNeedsLayout();
}

std::shared_ptr<UITableView> UITableViewCell::tableView() const {
    // Climbs the whole superview chain, so the table is found even when other views lie between it
    // and the cell; a cell outside a table gets null.
    for (auto v = superview(); v; v = v->superview()) {
        if (auto table = std::dynamic_pointer_cast<UITableView>(v)) return table;
    }
    return nullptr;
}

void UITableViewCell::layoutSubviews() {
    const CGRect b = bounds();
    const bool hasAccessory = accessoryView_ || accessoryType_ != UITableViewCellAccessoryType::None;
    const double indent = editing_ && shouldIndentWhileEditing ? kEditingIndent : 0;
    // An accessory view keeps its own size when it has one (a switch), right
    // of the content with the cell's margin, centred in the row's height.
    const CGSize ownSize = accessoryView_ ? accessoryView_->frame().size : CGSize{};
    // Both dimensions must be positive. Otherwise the view is stretched over the fixed strip at
    // the right edge, at the full row height.
    const bool sized = ownSize.width > 0 && ownSize.height > 0;
    const double accessoryWidth = sized ? ownSize.width + kAccessoryMargin : kAccessoryWidth;
    // In a 320 by 44 row that is not editing, a 51 by 31 accessory view takes 51 + 15 = 66,
    // leaving 254 for content. The view is then placed at x = 320 - 15 - 51 = 254, y = 6.5,
    // exactly where the content ends. The clamp keeps a very narrow row from getting a negative
    // width.
    const double contentWidth = std::max(0.0, b.size.width - indent - (hasAccessory ? accessoryWidth : 0));
    if (contentView_) contentView_->setFrame({{indent, 0}, {contentWidth, b.size.height}});
    const double accessoryX = b.size.width - kAccessoryWidth;
    if (accessoryView_) {
        if (sized)
            accessoryView_->setFrame({{b.size.width - kAccessoryMargin - ownSize.width,
                                       std::max(0.0, (b.size.height - ownSize.height) / 2)},
                                      ownSize});
        else
            accessoryView_->setFrame({{accessoryX, 0}, {kAccessoryWidth, b.size.height}});
    }
    if (accessoryButton_) accessoryButton_->setFrame({{accessoryX, 0}, {kAccessoryWidth, b.size.height}});
    // Measured inside the content view, which is already shifted by the indent, so the indent is
    // not added again. A 30 wide image moves the text start from 15 to 60; with 320 of content
    // width the text then gets 320 - 60 - 15 = 245.
    double x = 15;
    if (imageView_ && imageView_->image()) {
        const CGSize size = imageView_->image()->size();
        imageView_->setFrame({{x, (b.size.height - size.height) / 2}, size});
        x += size.width + 15;
    }
    const double w = std::max(0.0, contentWidth - x - 15);
    const double h = b.size.height;
    switch (style_) {
        case UITableViewCellStyle::Subtitle: {
            // Without a subtitle the title is centred in the row.
            const bool hasDetail = detailTextLabel_ && ((detailTextLabel_->text() && !detailTextLabel_->text()->empty()) ||
                                                        (detailTextLabel_->attributedText() &&
                                                         !detailTextLabel_->attributedText()->string().empty()));
            if (textLabel_) textLabel_->setFrame({{x, 0}, {w, hasDetail ? h / 2 : h}});
            if (detailTextLabel_) detailTextLabel_->setFrame({{x, h / 2}, {w, h / 2}});
            break;
        }
        case UITableViewCellStyle::Value1:
        case UITableViewCellStyle::Value2:
            // Title and detail split the text width evenly, and the title keeps to its half even
            // when no detail label exists.
            if (textLabel_) textLabel_->setFrame({{x, 0}, {w / 2, h}});
            if (detailTextLabel_) detailTextLabel_->setFrame({{x + w / 2, 0}, {w / 2, h}});
            break;
        default:
            if (textLabel_) textLabel_->setFrame({{x, 0}, {w, h}});
            break;
    }
    UIView::layoutSubviews();
}

}  // namespace platform
