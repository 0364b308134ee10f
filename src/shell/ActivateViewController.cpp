#include "shell/ActivateViewController.h"

#include "shell/ContextInstallerManager.h"
#include "shell/InstallProgressPanel.h"
#include "store/ContextKey.h"

namespace kestrin {

ActivateViewController::ActivateViewController() = default;
ActivateViewController::~ActivateViewController() = default;
void ActivateViewController::viewDidLoad() { UITableViewController::viewDidLoad(); }
long ActivateViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) { return 0; }
std::shared_ptr<platform::UITableViewCell> ActivateViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath&) {
    return nullptr;
}
void ActivateViewController::start() {}
void ActivateViewController::synchronizedContextAuthenticationDidSucceed(bool, const std::string&,
                                                                         const std::string&) {}
void ActivateViewController::synchronizedContextAuthenticationDidCancel() {}
void ActivateViewController::setLayoutWaitingWithText(const std::string&) {}
void ActivateViewController::fetchEnded(bool, const std::optional<InstallResult>&) {}
void ActivateViewController::finishInstallation() {}
void ActivateViewController::askPasscode() {}
void ActivateViewController::showTryAgain(const std::optional<std::string>&) {}
void ActivateViewController::done() {}

}  // namespace kestrin
