/*
 * Forwards each launch step of the interface to a shared manager or a static helper. The class
 * keeps no state, so the order and timing of the steps rest with the caller. Asking whether the
 * caches need moving and moving them are separate calls, and nothing here ties one to the other.
 */
#include "shell/StartUpServices.h"

#include "media/GoogleImageSearchEngine.h"
#include "settings/LocaleManager.h"
#include "settings/PasteBaordManager.h"
#include "shell/RemoteMessagingManager.h"
#include "shell/UpgradeManager.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {

namespace {

class AppStartUpServices final : public StartUpServices {
public:
    void initDefaultImageSearchEngine() override { GoogleImageSearchEngine::initDefaultEngine(); }
    // The empty completion means the caller gets no word of the outcome.
    void downloadRemoteMessages() override {
        RemoteMessagingManager::sharedInstance()->downloadRemoteDictionaryWithCompletion({});
    }
    void setAppearanceDefaults() override { AppearanceManager::sharedInstance()->setDefaultParameter(); }
    bool needToMoveCachedFilesToSharedContainer() override {
        return UpgradeManager::needToMoveCachedFilesToSharedContainer();
    }
    void moveCacheFilesToSharedContainer() override { UpgradeManager::moveCacheFilesToSharedContainer(); }
    void updateCategoriesLocalization() override { LocaleManager::updateCategoriesLocalization(); }
    // The returned instance is dropped on purpose: asking for it is what creates the manager.
    void startPasteboardManager() override { PasteBaordManager::sharedInstance(); }
};

}  // namespace

std::shared_ptr<StartUpServices> StartUpServices::makeForApp() { return std::make_shared<AppStartUpServices>(); }

}  // namespace kestrin
