/*
 * Each request gets its own new ContextInstallerManager, which either waits behind an activation
 * screen or starts work at once on the caller's navigation controller. In the first case the
 * screen receives the model and a delegate that turns its dismissal into the caller's callback,
 * and the returned navigation controller keeps screen and delegate together. In the second the
 * caller's progress and completion are wrapped and handed to the model. Both paths share the
 * thumbnails object given to the constructor.
 */
#include "shell/SynchronizationInstallerScreens.h"

#include "platform/uikit/UINavigationController.h"
#include "shell/ActivateViewController.h"
#include "shell/ContextInstallerManager.h"

namespace kestrin {

namespace {

// Tells the settings once when the activation screen is done; the screen
// holds it, so it lives as long as the installation.
class FinishedDelegate : public ActivateViewControllerDelegate {
public:
    explicit FinishedDelegate(std::function<void()> finished) : finished_(std::move(finished)) {}
    void ActivateViewControllerDismiss(ActivateViewController&) override {
        // Moving the callback out and clearing the member before the call makes a second dismissal
        // do nothing, even one made from inside the callback. The explicit clear matters because a
        // moved-from std::function has an unspecified content.
        auto finished = std::move(finished_);
        finished_ = nullptr;
        if (finished) finished();
    }

private:
    std::function<void()> finished_;
};

// The navigation controller of the installer also keeps the delegate, which
// the activation screen holds weakly.
class InstallerNavigationController : public platform::UINavigationController {
public:
    InstallerNavigationController(std::shared_ptr<ActivateViewController> screen,
                                  std::shared_ptr<ActivateViewControllerDelegate> delegate)
        : platform::UINavigationController(std::move(screen)), delegate_(std::move(delegate)) {}

private:
    std::shared_ptr<ActivateViewControllerDelegate> delegate_;
};

}  // namespace

SynchronizationInstallerScreens::SynchronizationInstallerScreens(std::shared_ptr<MissingThumbnails> thumbnails)
    : thumbnails_(std::move(thumbnails)) {}

SynchronizationInstallerScreens::~SynchronizationInstallerScreens() = default;

std::shared_ptr<platform::UIViewController> SynchronizationInstallerScreens::installerScreen(
    SynchronizationInstallType type, bool preventDefaultCategoryCreation, std::function<void()> finished) {
    auto model = std::make_shared<ContextInstallerManager>(thumbnails_);
    // The cast carries the bare value across, so both types must give the same kind the same
    // value.
    model->setInstallType(static_cast<InstallType>(type));
    model->setPreventDefaultCategoryCreation(preventDefaultCategoryCreation);
    auto screen = std::make_shared<ActivateViewController>();
    auto delegate = std::make_shared<FinishedDelegate>(std::move(finished));
    screen->setModel(model);
    screen->setDelegate(delegate);
    return std::make_shared<InstallerNavigationController>(screen, delegate);
}

void SynchronizationInstallerScreens::reinstall(SynchronizationInstallType type,
                                                const std::shared_ptr<platform::UINavigationController>& navigationController,
                                                Progress progress, Completion completion) {
    auto model = std::make_shared<ContextInstallerManager>(thumbnails_);
    model->setInstallType(static_cast<InstallType>(type));
    model->setPreventDefaultCategoryCreation(true);
    // The installation keeps itself alive through its completion.
    model->createContextAndFetchDataWithNavigationController(
        navigationController, [progress](float fraction) { if (progress) progress(fraction); },
        [model, completion](bool success, std::optional<InstallResult> result) {
            // A missing result and a result without a message both arrive as an empty optional, so
            // a failure can reach the caller without any text.
            if (completion) completion(success, result ? result->errorMessage : std::nullopt);
        });
}

}  // namespace kestrin
