#pragma once

namespace platform {
class RunRecord;
}

namespace kestrin {

// What the app starts before its first screen, on the main thread.
class AppStartup {
public:
    // The context word of a damaged user-defaults file (kept aside) reported
    // to ErrorManagement.
    static constexpr const char* kDamagedUserDefaultsContext = "readUserDefaults";

    // Routes damaged user-defaults files (found at any time, also before this
    // call) to ErrorManagement; removes the temporary files that atomic writes
    // killed before their rename left in Library and Documents; narrows every
    // file and folder of the device folder to its owner; empties the folder of
    // decrypted working copies and the folder of cards
    // exported as PDF (files a previous run left behind are never shown
    // again), removes what an unfinished restore or sharing import left in
    // the temporary folder, puts back a store folder that an interrupted replacement left
    // set aside, opens every store (the
    // configuration, local, decoy and smart-views stores are open when this
    // returns; the account stores follow kind after kind), removes the copies
    // set aside of the stores that opened, and routes the item
    // model's too-big-for-CloudKit warning to the CloudKit space alerts.
    // With the record of this run, the leftovers and modes are looked at only
    // when it tells that an earlier run may have left some (without one,
    // always).
    static void startKestrinComponents(platform::RunRecord* run = nullptr);

    // Removes the restore folder (the import store and unpacked files of a
    // backup restore or sharing import that did not finish) and the received
    // sharing package from the temporary folder (start-up).
    static void removeLeftoversOfKilledRestores();

    // Empties the folder of cards exported as PDF (start-up and every lock).
    static void emptyCardExportFolder();
};

}  // namespace kestrin
