/*
 * Offers the app's activities and the built-in ones as titled buttons, and turns the chosen title
 * into an action and one completion call. loadView() builds the sheet from choiceTitles(); a tap
 * hands the title back to userChose(), which works out choices() afresh and takes the first match.
 * With a presenter, the sheet is dismissed first and the completion, or the app activity's own
 * work, follows in the dismissal's callback; without one it runs at once. The record of chosen
 * built-in activities is shared by all sheets in the process.
 */
#include "platform/uikit/UIActivityViewController.h"

#include <algorithm>

#include "platform/uikit/ChoiceSheetView.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

namespace {

struct BuiltIn {
    const char* type;
    const char* title;
};

// The order here is the order on the sheet, after the app's activities. userChose() finds an entry
// by its title, so each title must differ from the others and from "Cancel".
const BuiltIn kBuiltIns[] = {{UIActivityTypeMessage, "Message"},
                             {UIActivityTypeMail, "Mail"},
                             {UIActivityTypeCopyToPasteboard, "Copy"},
                             {UIActivityTypePrint, "Print"},
                             {UIActivityTypeSaveToCameraRoll, "Save Image"},
                             {UIActivityTypeAirDrop, "AirDrop"}};

std::vector<std::string>& performed() {
    static std::vector<std::string> types;
    return types;
}

// any_cast matches the exact stored type, so an item counts as text only if it was stored as
// std::string or const char*; a string literal put in a std::any decays to the latter. Other items
// are skipped and the order is kept.
std::vector<std::string> textsOf(const std::vector<std::any>& items) {
    std::vector<std::string> texts;
    for (const auto& item : items) {
        if (const auto* s = std::any_cast<std::string>(&item)) texts.push_back(*s);
        if (const auto* c = std::any_cast<const char*>(&item)) texts.emplace_back(*c);
    }
    return texts;
}

}  // namespace

UIActivityViewController::UIActivityViewController(std::vector<std::any> activityItems,
                                                   std::vector<std::shared_ptr<UIActivity>> applicationActivities)
    : items_(std::move(activityItems)), activities_(std::move(applicationActivities)) {
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

const std::vector<std::string>& UIActivityViewController::performedBuiltInActivities() { return performed(); }

void UIActivityViewController::clearPerformedBuiltInActivities() { performed().clear(); }

std::vector<UIActivityViewController::Choice> UIActivityViewController::choices() const {
    std::vector<Choice> out;
    for (const auto& activity : activities_) {
        // Asked anew on each call, so a changed answer or exclusion list shows in the next result.
        if (!activity || !activity->canPerformWithActivityItems(items_)) continue;
        const auto type = activity->activityType().value_or("");
        if (std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), type) != excludedActivityTypes.end()) continue;
        // An activity without a title is listed under its type.
        out.push_back({activity->activityTitle().value_or(type), type, activity});
    }
    for (const auto& b : kBuiltIns) {
        if (std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), b.type) != excludedActivityTypes.end()) continue;
        // The null activity is what marks a choice as built-in; userChose() branches on it.
        out.push_back({b.title, b.type, nullptr});
    }
    return out;
}

std::vector<std::string> UIActivityViewController::choiceTitles() const {
    std::vector<std::string> titles;
    for (const auto& c : choices()) titles.push_back(c.title);
    return titles;
}

void UIActivityViewController::complete(const std::optional<std::string>& type, bool completed) {
    if (done_) return;
    // Set before the handler runs, so a call that comes back here from inside the handler does
    // nothing.
    done_ = true;
    if (completionWithItemsHandler) completionWithItemsHandler(type, completed, {}, std::nullopt);
}

bool UIActivityViewController::userChose(const std::string& title) {
    // The callbacks below hold this pointer, which keeps the controller alive until the completion
    // handler has been called, even after the sheet is gone. The controller must therefore be
    // owned by a shared_ptr.
    auto self = std::static_pointer_cast<UIActivityViewController>(shared_from_this());
    // Read before any dismissal, because the callbacks need the presenter after the sheet has left
    // it.
    auto presenter = presentingViewController();
    if (title == "Cancel") {
        auto finish = [self] { self->complete(std::nullopt, false); };
        if (presenter) {
            presenter->dismissViewControllerAnimated(true, finish);
        } else {
            finish();
        }
        return true;
    }
    for (const auto& choice : choices()) {
        if (choice.title != title) continue;
        if (!choice.activity) {
            performed().push_back(choice.type);
            if (choice.type == UIActivityTypeCopyToPasteboard) {
                auto texts = textsOf(items_);
                // With no text among the items the pasteboard keeps what it had.
                if (!texts.empty()) UIPasteboard::generalPasteboard()->setStrings(texts);
            }
            // A copy, since the callback can run after the loop and its list of choices are gone.
            const std::string type = choice.type;
            auto finish = [self, type] { self->complete(type, true); };
            if (presenter) {
                presenter->dismissViewControllerAnimated(true, finish);
            } else {
                finish();
            }
            return true;
        }
        auto activity = choice.activity;
        const std::string type = choice.type;
        // The items go in before the activity is asked for its controller, so that the controller
        // can be made from them.
        activity->prepareWithActivityItems(items_);
        auto shown = activity->activityViewController();
        std::weak_ptr<UIViewController> weakPresenter = presenter;
        // Installed before the activity starts, so one that finishes inside performActivity() is
        // still heard. If the activity's own controller is still on the presenter, it is dismissed
        // first and the completion follows; otherwise the completion is immediate. The presenter
        // is held weakly, as the activity may keep this handler for long.
        activity->setFinishHandler([self, type, shown, weakPresenter](bool completed) {
            auto p = weakPresenter.lock();
            if (shown && p && p->presentedViewController() == shown) {
                p->dismissViewControllerAnimated(true, [self, type, completed] { self->complete(type, completed); });
            } else {
                self->complete(type, completed);
            }
        });
        auto run = [activity, shown, weakPresenter] {
            if (shown) {
                if (auto p = weakPresenter.lock()) p->presentViewController(shown, true);
            } else {
                activity->performActivity();
            }
        };
        // The activity waits for the sheet to go, since the same presenter has to be free to
        // present the activity's controller.
        if (presenter) {
            presenter->dismissViewControllerAnimated(true, run);
        } else {
            run();
        }
        return true;
    }
    return false;
}

void UIActivityViewController::loadView() {
    auto sheet = std::make_shared<ChoiceSheetView>(UIScreen::mainScreen()->bounds());
    // The controller owns the sheet through its view and the sheet's buttons hold these callbacks,
    // so a strong pointer here would form a cycle.
    std::weak_ptr<UIActivityViewController> weak = std::static_pointer_cast<UIActivityViewController>(shared_from_this());
    std::vector<std::pair<std::string, std::function<void()>>> buttons;
    for (const auto& title : choiceTitles()) {
        buttons.emplace_back(title, [weak, title] {
            if (auto self = weak.lock()) self->userChose(title);
        });
    }
    buttons.emplace_back("Cancel", [weak] {
        if (auto self = weak.lock()) self->userChose("Cancel");
    });
    sheet->setChoices("Share", buttons);
    setView(sheet);
}

}  // namespace platform
