/*
 * Supplies the fixed names, keys and addresses for each edition's record; KestrinAppModel resolves
 * the names and keys.
 */
#include "shell/KestrinAppFactory.h"

#include "items/TextFormat.h"
#include "shell/ApplicationVersionManager.h"

namespace kestrin {

std::string KestrinAppFactory::trackingURL() {
    // The arguments fill the two %@ in order: utm_source first, then utm_campaign.
    return TextFormat::fillFormat(kTrackingFormat, {ApplicationVersionManager::gaSourceForApp(), kTrackingCampaign});
}

std::shared_ptr<KestrinAppModel> KestrinAppFactory::macApp() {
    return KestrinAppModel::initWithAppIcon("app-icon-mac", kMacTitle, kMacDescription, "app-picture-mac",
                                            "app-button-download", std::string(kMacPage) + trackingURL());
}

// Takes no trackingURL, since kAndroidPage already has its query and a second "?" would spoil it.
std::shared_ptr<KestrinAppModel> KestrinAppFactory::androidApp() {
    return KestrinAppModel::initWithAppIcon("app-icon-android", kAndroidTitle, kAndroidDescription,
                                            "app-picture-android", "app-button-download", kAndroidPage);
}

}  // namespace kestrin
