#include "platform/uikit/UIDocumentPickerViewController.h"

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/ChoiceSheetView.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

UIDocumentPickerViewController::UIDocumentPickerViewController(std::vector<std::string> documentTypes,
                                                               UIDocumentPickerMode mode)
    : types_(std::move(documentTypes)), mode_(mode) {}

UIDocumentPickerViewController::UIDocumentPickerViewController(std::filesystem::path url, UIDocumentPickerMode mode)
    : exported_(std::move(url)), mode_(mode) {}

std::filesystem::path UIDocumentPickerViewController::providerFolder() { return DeviceFolder::home() / "Files"; }

std::vector<std::string> UIDocumentPickerViewController::offeredNames() const {
    if (exported_) return {exported_->filename().string()};
    auto names = NSFileManager::contentsOfDirectoryAtPath(providerFolder());
    return names ? *names : std::vector<std::string>{};
}

bool UIDocumentPickerViewController::userPicked(const std::string& name) {
    const auto offered = offeredNames();
    if (std::find(offered.begin(), offered.end(), name) == offered.end()) return false;
    Error error;
    std::filesystem::path result;
    if (exported_) {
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
    } else if (mode_ == UIDocumentPickerMode::Import) {
        const auto inbox = DeviceFolder::tmp() / "Inbox";
        if (!NSFileManager::createDirectoryAtPath(inbox, &error)) return false;
        result = inbox / name;
        if (NSFileManager::fileExistsAtPath(result)) NSFileManager::removeItemAtPath(result);
        if (!NSFileManager::copyItemAtPath(providerFolder() / name, result, &error)) {
            DDLogError("The document picker could not import {}: {}", name, error.localizedDescription());
            return false;
        }
    } else {
        result = providerFolder() / name;
    }
    finish(result);
    return true;
}

void UIDocumentPickerViewController::userCancelled() { finish(std::nullopt); }

void UIDocumentPickerViewController::finish(const std::optional<std::filesystem::path>& picked) {
    if (done_) return;
    done_ = true;
    auto self = std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    auto tell = [self, picked] {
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
    std::weak_ptr<UIDocumentPickerViewController> weak =
        std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    std::vector<std::pair<std::string, std::function<void()>>> buttons;
    for (const auto& name : offeredNames()) {
        buttons.emplace_back(exported_ ? "Export " + name : name, [weak, name] {
            if (auto self = weak.lock()) self->userPicked(name);
        });
    }
    buttons.emplace_back("Cancel", [weak] {
        if (auto self = weak.lock()) self->userCancelled();
    });
    sheet->setChoices(exported_ ? "Export to Files" : "Files", buttons);
    setView(sheet);
}

}  // namespace platform
