#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sync/icloud-dropbox/ICloudContextUtils.h"

namespace kestrin {

// The iCloud questions that the older synchronisation settings and the
// backups ask before they use the cloud container: whether an account can
// reach it, and the first-use prompt. Main thread; the completions run on the
// main queue.
class IcloudSettingManager {
public:
    static constexpr const char* kNoAccountMessage = "No iCloud account is available on this device";
    static constexpr const char* kNeedDefaultCategoryKey = "NeediCloudDefaultCategory";
    static constexpr const char* kFirstUseTitle = "Notice";
    static constexpr const char* kFirstUseMessage =
        "You chose to use iCloud to sync your information. To help Kestrin initialize iCloud, please let us know if "
        "you already have information stored in the iCloud section of Kestrin on another device?";
    // Used as they stand, not localised.
    static constexpr const char* kFirstUseYes = "Yes";
    static constexpr const char* kFirstUseNotYet = "No, not yet";

    // (available, the localised reason when not).
    using AvailabilityCompletion = std::function<void(bool, const std::optional<std::string>&)>;
    // Resolves the app's container and hands its root (none without an
    // account) to the block on the main queue.
    using ContainerLookUp =
        std::function<void(std::function<void(std::optional<std::filesystem::path>)>)>;

    // The process-wide instance, over the real container look-up and the
    // alerts the app shows; made once, under a lock.
    static std::shared_ptr<IcloudSettingManager> sharedInstance();
    // Tests: the next sharedInstance() is a new one.
    static void resetSharedInstance();

    IcloudSettingManager(ContainerLookUp lookUp, ICloudContextUtils::AlertPresenter presenter);
    IcloudSettingManager(const IcloudSettingManager&) = delete;
    IcloudSettingManager& operator=(const IcloudSettingManager&) = delete;

    // YES and no text when the container resolves, else NO and the localised
    // kNoAccountMessage; never answers before the look-up has.
    void isIcloudAccountAvailable(AvailabilityCompletion completion) const;
    // With `prompt`, asks whether the vault already has iCloud data on another
    // device ("Yes", or "No, not yet", which records kNeedDefaultCategoryKey)
    // and runs the completion after the answer; without, removes that key and
    // runs it at once. The completion may be empty.
    void promptUserForFirstIcloudUse(bool prompt, std::function<void()> completion) const;
    // The localised warning shown before the iCloud content is erased.
    static std::string resetWarningMessage();

private:
    ContainerLookUp lookUp_;
    ICloudContextUtils::AlertPresenter presenter_;
};

}  // namespace kestrin
