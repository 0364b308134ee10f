#include "ui/pictures/UIAlertController+MessageLabel.h"

#include <vector>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace kestrin::MessageLabel {

namespace {

// The labels of the tree in drawing order, buttons' own labels left out.
void collectLabels(const std::shared_ptr<platform::UIView>& view, std::vector<std::shared_ptr<platform::UILabel>>& out) {
    if (!view || std::dynamic_pointer_cast<platform::UIButton>(view)) return;
    if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view)) out.push_back(label);
    for (const auto& sub : view->subviews()) collectLabels(sub, out);
}

}  // namespace

std::shared_ptr<platform::UILabel> messageLabel(platform::UIAlertController& alert) {
    if (!alert.message()) return nullptr;
    std::vector<std::shared_ptr<platform::UILabel>> labels;
    collectLabels(alert.view(), labels);
    for (const auto& label : labels)
        if (label->text() == alert.message()) return label;
    // The message changed on screen since: the label after the title.
    const auto title = alert.title();
    for (const auto& label : labels)
        if (!title || label->text() != title) return label;
    return nullptr;
}

}  // namespace kestrin::MessageLabel
