#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrin {

// The values of the bug report's table, gathered in two steps: what the
// stores answer is read on the main queue (database work stays there), then
// the folders are walked (sizes, newest backups) on a global queue, so that a
// large vault does not stall the screen. Each value falls back on its own
// (empty lists, size 0, "No backups found") when its storage cannot be read.
struct SupportDiagnostics {
    // Which copy of the report: the mail (the bug description row is filled,
    // iCloud Drive backups only looked for while iCloud Drive is on) or the
    // plain status message.
    enum class Variant { Mail, StatusMessage };

    std::string device;  // row 1
    std::string app;     // "<display name> (<version>)"
    std::string systemVersion;
    std::string bugDescription;  // the message, unescaped
    bool iCloudActivated = false;
    std::size_t iCloudContextsCount = 0;
    std::string iCloudActivatedContextName;
    std::vector<std::string> iCloudContextNames;
    std::string iCloudPath;
    std::string iCloudTotalSize;
    bool dropboxActivated = false;
    std::size_t dropboxContextsCount = 0;
    std::string dropboxTotalSize;
    std::size_t itemsCount = 0;
    std::string totalSafeSize;
    std::vector<std::string> allContexts;
    std::map<std::string, std::string> allContextsSize;
    std::map<std::string, std::size_t> allContextsItemsCount;
    std::string lastBackupInDocuments;
    std::string lastBackupIniCloudDrive;
    std::string keyStatus;

    // Gathers the values and hands them to the completion on the main queue.
    // Main thread.
    static void gather(Variant variant, const std::string& bugDescription,
                       std::function<void(SupportDiagnostics)> completion);
};

}  // namespace kestrin
