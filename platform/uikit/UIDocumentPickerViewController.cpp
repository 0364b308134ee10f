/*
 * Carries one choice from the sheet of names to a single answer for the delegate. offeredNames
 * builds the list, loadView turns it into buttons, and a tap comes back through userPicked, which
 * leads to an export, a cloud download, an Inbox copy or straight to finish. Success and
 * cancelling both end in finish, where done_ lets the first answer through and drops later ones; a
 * failed copy or download leaves done_ unset. The picker must be owned by a shared_ptr, since
 * loadView and finish call shared_from_this.
 */
#include "platform/uikit/UIDocumentPickerViewController.h"

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityDocuments.h"
#include "platform/uikit/ChoiceSheetView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

// Leaves exported_ empty, which is what marks an import or open: userPicked tests exported_ before
// it looks at mode_.
UIDocumentPickerViewController::UIDocumentPickerViewController(std::vector<std::string> documentTypes,
                                                               UIDocumentPickerMode mode)
    : types_(std::move(documentTypes)), mode_(mode) {}

UIDocumentPickerViewController::UIDocumentPickerViewController(std::filesystem::path url, UIDocumentPickerMode mode)
    : exported_(std::move(url)), mode_(mode) {}

namespace {

// The prefix is also the tag that tells a cloud name from a local one: offeredNames adds it and
// cloudFileName strips it.
constexpr const char* kCloudPrefix = "iCloud Drive/";

// The file name of a cloud drive's name, or nullopt for a name of "Files".
std::optional<std::string> cloudFileName(const std::string& name) {
    // rfind with position 0 matches at the start only: "iCloud Drive/a.txt" gives "a.txt", while
    // "a.txt" gives nullopt.
    if (name.rfind(kCloudPrefix, 0) != 0) return std::nullopt;
    return name.substr(std::string(kCloudPrefix).size());
}

}  // namespace

std::filesystem::path UIDocumentPickerViewController::providerFolder() { return DeviceFolder::home() / "Files"; }

std::string UIDocumentPickerViewController::locationNameOfURL(const std::filesystem::path& url) {
    return UbiquityDocuments::contains(url) ? kCloudDriveName : "Files";
}

std::vector<std::string> UIDocumentPickerViewController::offeredNames() const {
    const bool signedIn = UbiquityContainer::isAccountAvailable();
    if (exported_) {
        const std::string name = exported_->filename().string();
        if (!signedIn) return {name};
        return {kCloudPrefix + name, name};
    }
    auto names = NSFileManager::contentsOfDirectoryAtPath(providerFolder()).value_or(std::vector<std::string>{});
    // Cloud names go last; loadView relies on that order to put a single heading before them.
    for (const auto& name : UbiquityDocuments::names()) names.push_back(kCloudPrefix + name);
    return names;
}

bool UIDocumentPickerViewController::userPicked(const std::string& name) {
    // The list is built afresh, because files or the account may have changed since loadView made
    // the buttons; a name that is gone is refused before any path is formed from it.
    const auto offered = offeredNames();
    if (std::find(offered.begin(), offered.end(), name) == offered.end()) return false;
    if (exported_) return exportTo(name);
    if (const auto cloud = cloudFileName(name)) return importFromCloudDrive(*cloud);
    if (mode_ == UIDocumentPickerMode::Import) return deliverIntoInbox(providerFolder() / name, name);
    finish(providerFolder() / name);
    return true;
}

bool UIDocumentPickerViewController::exportTo(const std::string& name) {
    Error error;
    std::filesystem::path result;
    const auto cloud = cloudFileName(name);
    if (cloud) {
        // The app's file goes to the cloud drive, where the other devices of
        // the account find it.
        const auto put = UbiquityDocuments::put(*exported_, *cloud, &error);
        if (!put) {
            DDLogError("The document picker could not export {}: {}", name, error.localizedDescription());
            showFailure(*cloud + " could not be saved to iCloud Drive: " + error.localizedDescription());
            return false;
        }
        // The original goes only after put has succeeded, so a failed export leaves the app's file
        // where it was.
        if (mode_ == UIDocumentPickerMode::MoveToService) NSFileManager::removeItemAtPath(*exported_);
        result = *put;
    } else {
        // The app's file goes to the provider under its own name.
        if (!NSFileManager::createDirectoryAtPath(providerFolder(), &error)) return false;
        result = providerFolder() / name;
        if (NSFileManager::fileExistsAtPath(result)) NSFileManager::removeItemAtPath(result);
        const bool ok = mode_ == UIDocumentPickerMode::MoveToService
                            ? NSFileManager::moveItemAtPath(*exported_, result, &error)
                            : NSFileManager::copyItemAtPath(*exported_, result, &error);
        if (!ok) {
            DDLogError("The document picker could not export {}: {}", name, error.localizedDescription());
            return false;
        }
    }
    finish(result);
    return true;
}

bool UIDocumentPickerViewController::importFromCloudDrive(const std::string& fileName) {
    // The download may finish after the picker has gone, so the callback holds it weakly and then
    // does nothing.
    std::weak_ptr<UIDocumentPickerViewController> weak =
        std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    const auto mode = mode_;
    UbiquityDocuments::fetch(fileName, [weak, fileName, mode](std::optional<std::filesystem::path> local,
                                                              std::optional<Error> error) {
        auto self = weak.lock();
        if (!self) return;
        if (!local) {
            const std::string reason = error ? error->localizedDescription() : std::string();
            DDLogError("The document picker could not download {}: {}", fileName, reason);
            self->showFailure(fileName + " could not be downloaded from iCloud Drive: " + reason);
            return;
        }
        if (mode == UIDocumentPickerMode::Import) {
            self->deliverIntoInbox(*local, fileName);
        } else {
            self->finish(*local);
        }
    });
    // True means that the fetch was asked for; its outcome arrives in the callback.
    return true;
}

// Serves local imports and fetched cloud files alike: "a.pdf" from either place ends as
// Inbox/a.pdf and replaces an earlier copy of that name.
bool UIDocumentPickerViewController::deliverIntoInbox(const std::filesystem::path& source, const std::string& fileName) {
    Error error;
    const auto inbox = DeviceFolder::tmp() / "Inbox";
    if (!NSFileManager::createDirectoryAtPath(inbox, &error)) return false;
    const auto result = inbox / fileName;
    if (NSFileManager::fileExistsAtPath(result)) NSFileManager::removeItemAtPath(result);
    if (!NSFileManager::copyItemAtPath(source, result, &error)) {
        DDLogError("The document picker could not import {}: {}", fileName, error.localizedDescription());
        return false;
    }
    finish(result);
    return true;
}

void UIDocumentPickerViewController::showFailure(const std::string& message) {
    auto alert = UIAlertController::alertControllerWithTitle(std::string(kCloudDriveName), message,
                                                             UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

void UIDocumentPickerViewController::userCancelled() { finish(std::nullopt); }

void UIDocumentPickerViewController::finish(const std::optional<std::filesystem::path>& picked) {
    // If the user cancels while a cloud file is downloading, the cancel is reported and the later
    // finish stops here, so the delegate hears one answer.
    if (done_) return;
    done_ = true;
    // tell holds a strong reference, because the dismissal may drop the last other one before the
    // delegate is called with *self.
    auto self = std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    auto tell = [self, picked] {
        // The delegate is looked up when tell runs, not when the choice was made; one released
        // meanwhile is skipped.
        auto d = self->delegate();
        if (!d) return;
        if (picked) {
            d->documentPickerDidPickDocumentAtURL(*self, *picked);
        } else {
            d->documentPickerWasCancelled(*self);
        }
    };
    if (auto presenter = presentingViewController()) {
        presenter->dismissViewControllerAnimated(true, tell);
    } else {
        tell();
    }
}

void UIDocumentPickerViewController::loadView() {
    auto sheet = std::make_shared<ChoiceSheetView>(UIScreen::mainScreen()->bounds());
    sheet->setBackgroundColor(UIColor::whiteColor());
    // The sheet becomes this controller's view and keeps the button actions, so a strong reference
    // in them would form a cycle.
    std::weak_ptr<UIDocumentPickerViewController> weak =
        std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    std::vector<std::pair<std::string, std::function<void()>>> buttons;
    // Importing, the cloud drive's files follow a heading of their own and
    // show their bare names (long ones would not fit behind the place).
    std::optional<size_t> heading;
    for (const auto& name : offeredNames()) {
        const auto cloud = cloudFileName(name);
        std::string title = name;
        if (exported_) {
            title = cloud ? std::string("Save to iCloud Drive") : "Save on this device (Files)";
        } else if (cloud) {
            if (!heading) {
                // With local a.txt and b.txt and cloud c.txt, the buttons are a.txt, b.txt, the
                // heading at index 2, c.txt and Cancel.
                heading = buttons.size();
                buttons.emplace_back(std::string(kCloudDriveName) + ":", nullptr);
            }
            title = *cloud;
        }
        // The action captures the full name, prefix included, since the shortened title would no
        // longer tell userPicked which place is meant.
        buttons.emplace_back(title, [weak, name] {
            if (auto self = weak.lock()) self->userPicked(name);
        });
    }
    buttons.emplace_back("Cancel", [weak] {
        if (auto self = weak.lock()) self->userCancelled();
    });
    sheet->setChoices(exported_ ? "Choose where to save the file" : "Files", buttons);
    // The heading has no action and is disabled; this has to follow setChoices, which is given the
    // buttons.
    if (heading) sheet->buttons()[*heading]->setEnabled(false);
    setView(sheet);
}

}  // namespace platform
