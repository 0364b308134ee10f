/*
 * Builds a menu from the app's own options around one built-in provider entry and carries out the
 * choice made by title. Buttons of the sheet go through userChose, the same path a direct call
 * takes. The chosen work is first prepared as a closure, then run by the presenter's dismissal, or
 * at once when nothing presents the menu.
 */
#include "platform/uikit/UIDocumentMenuViewController.h"

#include "platform/uikit/ChoiceSheetView.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

namespace {
constexpr const char* kProvider = "Files";
}

UIDocumentMenuViewController::UIDocumentMenuViewController(std::vector<std::string> documentTypes,
                                                           UIDocumentPickerMode mode)
    : types_(std::move(documentTypes)), mode_(mode) {
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

void UIDocumentMenuViewController::addOptionWithTitle(const std::string& title, std::shared_ptr<UIImage>,
                                                      UIDocumentMenuOrder order, std::function<void()> handler) {
    (order == UIDocumentMenuOrder::First ? first_ : last_).emplace_back(title, std::move(handler));
}

// An option A placed First and B placed Last give A, Files, B. "Cancel" is not among them;
// loadView adds it for the sheet.
std::vector<std::string> UIDocumentMenuViewController::choiceTitles() const {
    std::vector<std::string> titles;
    for (const auto& o : first_) titles.push_back(o.first);
    titles.emplace_back(kProvider);
    for (const auto& o : last_) titles.push_back(o.first);
    return titles;
}

bool UIDocumentMenuViewController::userChose(const std::string& title) {
    // The closures hold the menu strongly, since dismissal may release it before they run and they
    // still need its delegate and types.
    auto self = std::static_pointer_cast<UIDocumentMenuViewController>(shared_from_this());
    std::function<void()> then;
    // The built-in titles are tested first, so an app option named "Cancel" or "Files" never has
    // its handler run.
    if (title == "Cancel") {
        then = [self] {
            if (auto d = self->delegate()) d->documentMenuWasCancelled(*self);
        };
    } else if (title == kProvider) {
        then = [self] {
            auto picker = std::make_shared<UIDocumentPickerViewController>(self->types_, self->mode_);
            if (auto d = self->delegate()) d->documentMenuDidPickDocumentPicker(*self, picker);
        };
    } else {
        for (const auto* list : {&first_, &last_}) {
            for (const auto& [t, handler] : *list) {
                // The search goes on after a match, so among equal titles the last one wins, and
                // one placed Last beats one placed First.
                if (t == title) then = handler;
            }
        }
        // An unknown title, or an option with an empty handler, leaves the menu open.
        if (!then) return false;
    }
    if (auto presenter = presentingViewController()) {
        presenter->dismissViewControllerAnimated(true, then);
    } else {
        then();
    }
    return true;
}

void UIDocumentMenuViewController::loadView() {
    auto sheet = std::make_shared<ChoiceSheetView>(UIScreen::mainScreen()->bounds());
    // The buttons hold the menu weakly: it owns the sheet as its view, and a strong capture kept
    // there would form a cycle.
    std::weak_ptr<UIDocumentMenuViewController> weak =
        std::static_pointer_cast<UIDocumentMenuViewController>(shared_from_this());
    std::vector<std::pair<std::string, std::function<void()>>> buttons;
    // The titles are taken when the view loads, so an option added later gets no button, though
    // userChose accepts it.
    auto titles = choiceTitles();
    titles.emplace_back("Cancel");
    for (const auto& title : titles) {
        buttons.emplace_back(title, [weak, title] {
            if (auto self = weak.lock()) self->userChose(title);
        });
    }
    sheet->setChoices(std::nullopt, buttons);
    setView(sheet);
}

}  // namespace platform
