/*
 * Answers whether an iCloud container can be reached and puts the first-use question, working
 * through two functions given at construction: a container look-up and an alert presenter. The
 * shared instance is wired to IcloudContextKind and ICloudContextUtils, while a directly built one
 * can take substitutes. The user's answer outlives the call only as one flag in the user defaults.
 */
#include "sync/icloud-dropbox/IcloudSettingManager.h"

#include <mutex>
#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sync/icloud-dropbox/IcloudContextKind.h"

namespace kestrin {

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialisation.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Read or change the slot only with sharedMutex() held.
std::shared_ptr<IcloudSettingManager>& sharedSlot() {
    static std::shared_ptr<IcloudSettingManager> instance;
    return instance;
}

}  // namespace

// The lock covers both the test and the making, so two first callers cannot each make an instance.
// A caller still holding the old pointer after a reset keeps a working object.
std::shared_ptr<IcloudSettingManager> IcloudSettingManager::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot()) {
        sharedSlot() = std::make_shared<IcloudSettingManager>(
            [](std::function<void(std::optional<std::filesystem::path>)> done) {
                IcloudContextKind::getICloudURLwithCompletion(std::move(done));
            },
            [](ICloudContextUtils::Alert alert) { ICloudContextUtils::present(std::move(alert)); });
    }
    return sharedSlot();
}

void IcloudSettingManager::resetSharedInstance() {
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

IcloudSettingManager::IcloudSettingManager(ContainerLookUp lookUp, ICloudContextUtils::AlertPresenter presenter)
    : lookUp_(std::move(lookUp)), presenter_(std::move(presenter)) {}

void IcloudSettingManager::isIcloudAccountAvailable(AvailabilityCompletion completion) const {
    platform::assertMainQueue();
    // The block captures the completion but not this object, so the manager may be gone by the
    // time the look-up answers.
    lookUp_([completion = std::move(completion)](std::optional<std::filesystem::path> url) {
        if (!completion) return;
        if (url) {
            completion(true, std::nullopt);
        } else {
            completion(false, platform::NSLocalizedString(kNoAccountMessage));
        }
    });
}

void IcloudSettingManager::promptUserForFirstIcloudUse(bool prompt, std::function<void()> completion) const {
    platform::assertMainQueue();
    if (!prompt) {
        (void)platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(kNeedDefaultCategoryKey);
        if (completion) completion();
        return;
    }
    ICloudContextUtils::Alert alert;
    alert.title = platform::NSLocalizedString(kFirstUseTitle);
    alert.message = platform::NSLocalizedString(kFirstUseMessage);
    // Each action carries its own copy of the completion. This answer leaves the default-category
    // key as it was.
    alert.actions.push_back({kFirstUseYes, RemoteLinkAlert::Style::Default, [completion] {
                                 if (completion) completion();
                             }});
    alert.actions.push_back({kFirstUseNotYet, RemoteLinkAlert::Style::Default, [completion] {
                                 // The flag is set before the completion runs, so that the
                                 // completion can already read it.
                                 platform::NSUserDefaults::standardUserDefaults()->setBool(true, kNeedDefaultCategoryKey);
                                 if (completion) completion();
                             }});
    if (presenter_) presenter_(std::move(alert));
}

// The English text is itself the key of the localisation look-up, so rewording it also means
// updating the translations.
std::string IcloudSettingManager::resetWarningMessage() {
    return platform::NSLocalizedString(
        "This process will erase all your data from iCloud.\nAre you sure you want to continue?");
}

}  // namespace kestrin
