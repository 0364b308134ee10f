#pragma once

#include <memory>

#include "ui/sync/SynchronizationInstaller.h"

namespace kestrin {

class MissingThumbnails;

// The installer as the synchronisation settings use it: a navigation
// controller holding the activation screen over a new installation of the
// kind, and the re-installation of a store through a new installation.
// Main thread.
class SynchronizationInstallerScreens : public SynchronizationInstaller {
public:
    // `thumbnails` draws the missing thumbnails at the end of an installation.
    explicit SynchronizationInstallerScreens(std::shared_ptr<MissingThumbnails> thumbnails);
    ~SynchronizationInstallerScreens() override;

    std::shared_ptr<platform::UIViewController> installerScreen(SynchronizationInstallType type,
                                                                 bool preventDefaultCategoryCreation,
                                                                 std::function<void()> finished) override;
    void reinstall(SynchronizationInstallType type,
                   const std::shared_ptr<platform::UINavigationController>& navigationController, Progress progress,
                   Completion completion) override;

private:
    std::shared_ptr<MissingThumbnails> thumbnails_;
};

}  // namespace kestrin
