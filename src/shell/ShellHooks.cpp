#include "shell/ShellHooks.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

namespace {
std::shared_ptr<ShellHooks>& slot() {
    static std::shared_ptr<ShellHooks> hooks;
    return hooks;
}
}  // namespace

std::shared_ptr<ShellHooks> ShellHooks::sharedInstance() {
    platform::assertMainQueue();
    auto& hooks = slot();
    if (!hooks) hooks = std::make_shared<ShellHooks>();
    return hooks;
}

void ShellHooks::resetSharedInstance() {
    platform::assertMainQueue();
    slot().reset();
}

// A slot added to the class is added to the list below too.
static_assert(sizeof(ShellHooks) == 32 * sizeof(std::function<void()>), "every slot is listed in forEachSlot");

void ShellHooks::forEachSlot(const std::function<void(const std::string& name, bool installed)>& visit) const {
    // Each default is a lambda of its own type: a slot holds its default
    // exactly when the function in it has the default's type. An emptied
    // slot answers nothing and counts as not installed.
    const ShellHooks defaults;
    auto differs = [](const auto& initial, const auto& current) {
        return current && current.target_type() != initial.target_type();
    };
#define KESTRIN_SLOT(name) visit(#name, differs(defaults.name, name))
    KESTRIN_SLOT(initDefaultImageSearchEngine);
    KESTRIN_SLOT(initDropBoxKey);
    KESTRIN_SLOT(startActivityStatusManager);
    KESTRIN_SLOT(downloadRemoteMessages);
    KESTRIN_SLOT(setAppearanceDefaults);
    KESTRIN_SLOT(needToMoveCachedFilesToSharedContainer);
    KESTRIN_SLOT(moveCacheFilesToSharedContainer);
    KESTRIN_SLOT(updateCategoriesLocalization);
    KESTRIN_SLOT(startPasteboardManager);
    KESTRIN_SLOT(isActivityTrackerRegistered);
    KESTRIN_SLOT(isPairedActivityTrackerInRange);
    KESTRIN_SLOT(startBluetoothCentral);
    KESTRIN_SLOT(stopBluetoothScanning);
    KESTRIN_SLOT(isClearPasswordOptionActivated);
    KESTRIN_SLOT(clearPasteBoardContentIfAny);
    KESTRIN_SLOT(makeStatisticsScreen);
    KESTRIN_SLOT(handleDropboxAccountLinking);
    KESTRIN_SLOT(handleCrashClientURL);
    KESTRIN_SLOT(moveFileInPrepareForImport);
    KESTRIN_SLOT(handleSharingLink);
    KESTRIN_SLOT(exportAllItemsDictionaryForExtension);
    KESTRIN_SLOT(manageiCloudAvailabilityAndAccountChange);
    KESTRIN_SLOT(setSharedPreferences);
    KESTRIN_SLOT(promptImportOfWaitingFiles);
    KESTRIN_SLOT(importPendingSharingLink);
    KESTRIN_SLOT(promptStartUpMessages);
    KESTRIN_SLOT(countItemsMissingThumbnails);
    KESTRIN_SLOT(generateMissingThumbnails);
    KESTRIN_SLOT(startAllSynchronizations);
    KESTRIN_SLOT(startAutomaticBackup);
    KESTRIN_SLOT(hideActivityStatusTemporarily);
    KESTRIN_SLOT(showActivityStatusBack);
#undef KESTRIN_SLOT
}

}  // namespace kestrin
