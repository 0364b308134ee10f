#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UINavigationController;
class UIViewController;
}  // namespace platform

namespace kestrin {

// The store kind an installation started from the synchronisation settings
// sets up; the values are the installer's install types.
enum class SynchronizationInstallType : int {
    CloudKit = 1,
    ICloudDrive = 2,
    Dropbox = 3,
};

// What the synchronisation settings ask of the installer, which lives above
// the screens: the installer screen of a storage location, and the
// re-installation of a store (fetching its data again). The app installs the
// real installer; tests record the requests. Main thread.
class SynchronizationInstaller {
public:
    using Progress = std::function<void(double)>;
    // success, the text for the user on failure
    using Completion = std::function<void(bool, std::optional<std::string>)>;

    virtual ~SynchronizationInstaller() = default;

    // A navigation controller showing the installer screen of the kind. The
    // installation gets no default categories when `preventDefaultCategoryCreation`
    // is set. `finished` is called once, on the main queue, when the installer
    // has finished or the user gave up; the caller then dismisses the screen.
    virtual std::shared_ptr<platform::UIViewController> installerScreen(SynchronizationInstallType type,
                                                                         bool preventDefaultCategoryCreation,
                                                                         std::function<void()> finished) = 0;

    // Creates the store of the kind again and fetches its data, reporting
    // progress 0 to 1; the completion gets the outcome and, on failure, the
    // installer's message.
    virtual void reinstall(SynchronizationInstallType type,
                           const std::shared_ptr<platform::UINavigationController>& navigationController,
                           Progress progress, Completion completion) = 0;
};

}  // namespace kestrin
