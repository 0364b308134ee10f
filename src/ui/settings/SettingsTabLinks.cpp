/*
 * Holds the one shared set of links, made with its default functions on first request.
 */
#include "ui/settings/SettingsTabLinks.h"

#include <mutex>

#include "platform/uikit/UINavigationController.h"

namespace kestrin {

namespace {
std::mutex linksMutex;
std::shared_ptr<SettingsTabLinks> sharedLinks;
}  // namespace

SettingsTabLinks::SettingsTabLinks() {
    makeDetailNavigationController = [](const std::shared_ptr<platform::UIViewController>& root) {
        return std::make_shared<platform::UINavigationController>(root);
    };
}

std::shared_ptr<SettingsTabLinks> SettingsTabLinks::sharedInstance() {
    std::lock_guard lock(linksMutex);
    if (!sharedLinks) sharedLinks = std::make_shared<SettingsTabLinks>();
    return sharedLinks;
}

void SettingsTabLinks::resetSharedInstance() {
    // The lock guards the shared pointer, not the functions inside. Holders of the old links keep
    // them; the next request makes new ones.
    std::lock_guard lock(linksMutex);
    sharedLinks.reset();
}

}  // namespace kestrin
