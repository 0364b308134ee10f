/*
 * Pairs each family's title key with a one-element list of a fresh KestrinAppFactory record;
 * initWithTitle turns the key into text. The order in availableAppsFamilies is the order callers
 * receive.
 */
#include "shell/KestrinAppDeviceFamilyFactory.h"

#include "shell/KestrinAppFactory.h"

namespace kestrin {

std::vector<std::shared_ptr<KestrinAppDeviceFamilyModel>> KestrinAppDeviceFamilyFactory::availableAppsFamilies() {
    return {macApps(), androidApps()};
}

std::shared_ptr<KestrinAppDeviceFamilyModel> KestrinAppDeviceFamilyFactory::macApps() {
    return KestrinAppDeviceFamilyModel::initWithTitle(kMacFamily, {KestrinAppFactory::macApp()});
}

std::shared_ptr<KestrinAppDeviceFamilyModel> KestrinAppDeviceFamilyFactory::androidApps() {
    return KestrinAppDeviceFamilyModel::initWithTitle(kAndroidFamily, {KestrinAppFactory::androidApp()});
}

}  // namespace kestrin
