#pragma once

namespace kestrin {

// The backup screens: the transfer screens and options, the export flow, the
// key screens of a backup and the contents of a restored one, and the import
// of files shared with the computer (a scene of the new-item menu's
// storyboard). Main thread; registering again replaces them.
class BackupScreens {
public:
    static void registerScreens();
};

}  // namespace kestrin
