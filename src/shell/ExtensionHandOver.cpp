#include "shell/ExtensionHandOver.h"

#include "shell/ExtensionSharedGroupManager.h"
#include "shell/ExtensionSharedPreferencesManager.h"

namespace kestrin {

namespace {

class AppExtensionHandOver final : public ExtensionHandOver {
public:
    void exportAllItemsDictionaryForExtension() override {
        ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension();
    }
    void setSharedPreferences(const std::string& passwordType, const std::string& deviceID) override {
        ExtensionSharedPreferencesManager::setSharedPreferencePasswordType(passwordType);
        ExtensionSharedPreferencesManager::setSharedPreferenceDeviceID(deviceID);
    }
};

}  // namespace

std::shared_ptr<ExtensionHandOver> ExtensionHandOver::makeForApp() { return std::make_shared<AppExtensionHandOver>(); }

}  // namespace kestrin
