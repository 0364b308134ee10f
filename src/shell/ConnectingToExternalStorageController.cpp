#include "shell/ConnectingToExternalStorageController.h"

#include "shell/ContextInstallerManager.h"
#include "shell/InstallProgressPanel.h"
#include "store/ContextKey.h"

namespace kestrin {

ConnectingToExternalStorageController::ConnectingToExternalStorageController() = default;
ConnectingToExternalStorageController::~ConnectingToExternalStorageController() = default;
void ConnectingToExternalStorageController::viewDidLoad() { UITableViewController::viewDidLoad(); }
void ConnectingToExternalStorageController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
}
long ConnectingToExternalStorageController::tableViewNumberOfRowsInSection(platform::UITableView&, long) { return 0; }
std::shared_ptr<platform::UITableViewCell> ConnectingToExternalStorageController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath&) {
    return nullptr;
}
double ConnectingToExternalStorageController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                               const platform::NSIndexPath&) {
    return 44;
}
void ConnectingToExternalStorageController::startContextActivation() {}
void ConnectingToExternalStorageController::authenticate() {}
void ConnectingToExternalStorageController::setupMainPassword() {}
void ConnectingToExternalStorageController::tryAgain() {}
void ConnectingToExternalStorageController::synchronizedContextAuthenticationDidSucceed(bool, const std::string&,
                                                                                        const std::string&) {}
void ConnectingToExternalStorageController::synchronizedContextAuthenticationDidCancel() {}
void ConnectingToExternalStorageController::setLayoutWaiting() {}
void ConnectingToExternalStorageController::setLayoutOKWithInfo(const InstallResult&) {}
void ConnectingToExternalStorageController::setLayoutKO() {}
void ConnectingToExternalStorageController::showTryAgain(const std::optional<std::string>&) {}
void ConnectingToExternalStorageController::dismissPasscodeScreen() {}

}  // namespace kestrin
