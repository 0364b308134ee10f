/*
 * Makes a table of one text cell with selection switched off, and sets it before the base class's
 * viewDidLoad runs.
 */
#include "shell/FirstExternalAuthenticationController.h"

#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

void FirstExternalAuthenticationController::viewDidLoad() {
    auto cell = makeTextCell("Open your vault with the passcode you set up on your other device.");
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    setStaticCells({{cell}});
    BasicWorkflowViewController::viewDidLoad();
}

}  // namespace kestrin
