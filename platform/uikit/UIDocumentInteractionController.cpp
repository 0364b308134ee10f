/*
 * Records requests to open or preview a file in a list shared by the whole process, and checks
 * them against an equally shared list of app names. Presenting a menu opens it only when that list
 * has entries. The user's choice then needs the open menu, reports to the delegate before and
 * after the send is recorded, and closes the menu.
 */
#include "platform/uikit/UIDocumentInteractionController.h"

#include <algorithm>

namespace platform {

namespace {

std::vector<std::string>& apps() {
    static std::vector<std::string> names;
    return names;
}

// Function-local, so the list is created at first use. requests() hands out this same list, and a
// reference to it shows later additions and clearing.
std::vector<UIDocumentInteractionController::Request>& recorded() {
    static std::vector<UIDocumentInteractionController::Request> list;
    return list;
}

}  // namespace

std::shared_ptr<UIDocumentInteractionController> UIDocumentInteractionController::interactionControllerWithURL(
    std::filesystem::path url) {
    return std::make_shared<UIDocumentInteractionController>(std::move(url));
}

void UIDocumentInteractionController::setAvailableApplications(std::vector<std::string> names) {
    apps() = std::move(names);
}

const std::vector<std::string>& UIDocumentInteractionController::availableApplications() { return apps(); }

const std::vector<UIDocumentInteractionController::Request>& UIDocumentInteractionController::requests() {
    return recorded();
}

void UIDocumentInteractionController::clearRequests() { recorded().clear(); }

bool UIDocumentInteractionController::presentMenu(const std::string& kind) {
    // Recorded before the check, so a request that finds no app still appears in requests().
    recorded().push_back({kind, url_, {}});
    if (apps().empty()) return false;
    menuShown_ = true;
    // Remembered so that dismissal can pick the matching delegate call. Presenting again while a
    // menu is open replaces the kind without a dismissal call.
    menuKind_ = kind;
    return true;
}

bool UIDocumentInteractionController::presentOpenInMenuFromRect(const CGRect&, const std::shared_ptr<UIView>&, bool) {
    return presentMenu("openIn");
}

bool UIDocumentInteractionController::presentOpenInMenuFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>&, bool) {
    return presentMenu("openIn");
}

bool UIDocumentInteractionController::presentOptionsMenuFromRect(const CGRect&, const std::shared_ptr<UIView>&, bool) {
    return presentMenu("options");
}

bool UIDocumentInteractionController::presentOptionsMenuFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>&,
                                                                         bool) {
    return presentMenu("options");
}

bool UIDocumentInteractionController::presentPreviewAnimated(bool) {
    recorded().push_back({"preview", url_, {}});
    auto d = delegate();
    // Only asks for a controller and shows nothing itself. Without a delegate, or when it answers
    // null, the result is false, though the request stays recorded.
    return d && d->documentInteractionControllerViewControllerForPreview(*this);
}

void UIDocumentInteractionController::dismissMenuAnimated(bool) {
    if (!menuShown_) return;
    // Cleared before the delegate is told, so a dismissal made from inside the callback returns at
    // once.
    menuShown_ = false;
    if (auto d = delegate()) {
        if (menuKind_ == "openIn") {
            d->documentInteractionControllerDidDismissOpenInMenu(*this);
        } else {
            d->documentInteractionControllerDidDismissOptionsMenu(*this);
        }
    }
}

bool UIDocumentInteractionController::userOpenInApplication(const std::string& application) {
    // A closed menu or an unlisted name answers false, and nothing is recorded or reported.
    if (!menuShown_ || std::find(apps().begin(), apps().end(), application) == apps().end()) return false;
    // A delegate may drop its reference to this controller during the calls below, and members are
    // still used after them.
    auto keep = shared_from_this();
    auto d = delegate();
    if (d) d->documentInteractionControllerWillBeginSendingToApplication(*this, application);
    // The file is read after the first delegate call, so a URL set there is the one recorded.
    recorded().push_back({"sent", url_, application});
    if (d) d->documentInteractionControllerDidEndSendingToApplication(*this, application);
    dismissMenuAnimated(true);
    return true;
}

}  // namespace platform
