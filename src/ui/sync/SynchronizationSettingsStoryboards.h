#pragma once

#include "ui/sync/SynchronizationSettingsServices.h"

namespace kestrin {

// Registers the synchronisation settings' storyboards, their screens made
// with the services: "ContextManager" (the settings, initial, with its
// "learnMore" transition to the explanation) and "iCloudSettingStoryboard"
// (the troubleshooting and the explanation), and the earlier settings
// "SettingSynchronizationStoryboard" (with its "stopiCloud" and
// "troubleShooting" transitions), and the remote-storage settings
// "SettingRemoteStorageStoryboard", which no code of the app opens.
class SynchronizationSettingsStoryboards {
public:
    static void registerStoryboards(const SynchronizationSettingsServices& services);
};

}  // namespace kestrin
