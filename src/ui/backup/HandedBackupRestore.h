#pragma once

#include <memory>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

class BackupAuthenticationViewController;

// The restore of a backup file handed to the app, once its prompt got the
// backup key or the passcode of the device that wrote it: the file is
// restored into the import store under a determinate HUD, its data keys going
// to the key file of the vault now open (the decoy vault's in a decoy
// session). On success the prompt closes and the contents screen
// ("BackupImport", no back button, a Cancel button) is presented by
// `presenter` in a navigation controller (a form sheet on a tablet). On
// failure the prompt is reset for another try and shows "Notice" / "The
// Encryption Key is invalid.". Main thread.
class HandedBackupRestore {
public:
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kInvalidKeyMessage = "The Encryption Key is invalid.";

    static void restoreWithEntry(const std::shared_ptr<BackupAuthenticationViewController>& prompt,
                                 const std::string& entry, const std::string& filePath,
                                 const std::shared_ptr<platform::UIViewController>& presenter);
};

}  // namespace kestrin
