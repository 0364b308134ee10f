/*
 * Moves an item's title between the item controller and the text control of a card view. Loading
 * fills the text field, and saving reads whichever control the view has.
 */
#include "ui/edit/TitleInputController.h"

#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"

namespace kestrin {

TitleInputController::TitleInputController(const std::shared_ptr<platform::UIView>& view,
                                           std::shared_ptr<ItemInterationController> itemIC)
    : CustomInputFieldController(view), itemIC_(std::move(itemIC)) {}

void TitleInputController::loadData() {
    auto field = centralTextField();
    if (!field || !itemIC_) return;
    field->setText(itemIC_->title().value_or(""));
    field->setPlaceholder(platform::NSLocalizedString(kTitlePlaceholder));
}

void TitleInputController::saveData() {
    if (!itemIC_) return;
    std::optional<std::string> text;
    if (auto field = centralTextField()) text = field->text();
    else if (auto view = centralTextView()) text = view->text();
    // Without either control there is no text, and the stored title is left alone. An empty
    // control is different: its empty text is passed on as the title.
    if (!text) return;
    platform::Error error;
    // A refusal is logged only when it carries an error domain; otherwise it passes silently.
    if (!itemIC_->setTitle(text, &error) && !error.domain.empty())
        DDLogError("The title of a card was not stored: {}", error.localizedDescription());
}

void TitleInputController::setFontColorForMode(bool editMode) {
    if (auto field = centralTextField())
        field->setTextColor(editMode ? platform::UIColor::blackColor() : platform::UIColor::whiteColor());
}

}  // namespace kestrin
