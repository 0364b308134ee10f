/*
 * Shows a composed message as lines of text and passes presses of Cancel and Send to the two
 * callbacks given at construction. setLines may come before or after the view loads: the lines are
 * stored either way, and rebuild, called from both setLines and viewDidLoad, makes the labels once
 * there is a view.
 */
#include "platform/uikit/ComposeScreenController.h"

#include <algorithm>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIView.h"

namespace platform {

ComposeScreenController::ComposeScreenController(std::string title, std::function<void()> onCancel,
                                                 std::function<void()> onSend)
    : onCancel_(std::move(onCancel)), onSend_(std::move(onSend)) {
    setTitle(std::move(title));
}

void ComposeScreenController::setLines(std::vector<std::pair<std::string, std::string>> lines) {
    lines_ = std::move(lines);
    rebuild();
}

void ComposeScreenController::viewDidLoad() {
    // The handlers hold the controller weakly: a strong pointer inside bar items that the
    // controller's own navigation item holds would form a cycle and keep it alive.
    std::weak_ptr<ComposeScreenController> weak = std::static_pointer_cast<ComposeScreenController>(shared_from_this());
    auto cancel = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelPressed:", [weak](UIBarButtonItem&) {
        if (auto self = weak.lock(); self && self->onCancel_) self->onCancel_();
    });
    auto send = std::make_shared<UIBarButtonItem>(std::optional<std::string>("Send"), UIBarButtonItemStyle::Done);
    send->setTargetAction(weak, "sendPressed:", [weak](UIBarButtonItem&) {
        if (auto self = weak.lock(); self && self->onSend_) self->onSend_();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    navigationItem()->setRightBarButtonItem(send);
    rebuild();
}

void ComposeScreenController::rebuild() {
    // In UIKit, asking for view() loads it, so this stops early; viewDidLoad builds the stored
    // lines later.
    if (!isViewLoaded()) return;
    auto root = view();
    for (const auto& sub : std::vector<std::shared_ptr<UIView>>(root->subviews())) sub->removeFromSuperview();
    double y = 80;
    for (const auto& [caption, value] : lines_) {
        const double width = root->bounds().size.width - 30;
        auto label = std::make_shared<UILabel>(CGRect{{15, y}, {width, 30}});
        label->setText(caption.empty() ? value : caption + ": " + value);
        label->setNumberOfLines(0);
        // A long line (a body) wraps: the next line starts below all of it.
        const double height = std::max(30.0, label->sizeThatFits(CGSize{width, 100000}).height);
        label->setFrame(CGRect{{15, y}, {width, height}});
        root->addSubview(label);
        // Four points separate the lines: a label 75 high at y 80 puts the next at 159.
        y += height + 4;
    }
}

}  // namespace platform
