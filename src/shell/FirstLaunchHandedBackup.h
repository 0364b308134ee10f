#pragma once

#include <memory>

namespace platform {
class UINavigationController;
}

namespace kestrin {

// A backup another app hands over while the first-launch workflow stands at
// its welcome (the welcome screen or the restore choice): its restore is the
// existing user's path of the workflow, so that the restored vault is
// installed as a backup chosen under "From a backup file" is. Main thread.
class FirstLaunchHandedBackup {
public:
    // Whether the workflow's top screen is the welcome or the restore choice
    // (no passcode chosen and nothing installed yet).
    static bool isAtWelcome(platform::UINavigationController& workflow);
    // Leads the workflow to the restore choice, as "Yes, restore my data"
    // does, and there asks for the handed backup's password. Nothing when the
    // workflow is no longer at its welcome; the backup keeps waiting.
    static void restoreInWorkflow(const std::shared_ptr<platform::UINavigationController>& workflow);
};

}  // namespace kestrin
