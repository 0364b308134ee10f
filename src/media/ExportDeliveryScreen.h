#pragma once

#include <filesystem>

namespace kestrin {

// What a screen that hands a finished export file on (a backup or a PDF) is
// told before it loads, so that the exports reach it by its storyboard name
// without knowing its class.
class ExportDeliveryScreen {
public:
    virtual ~ExportDeliveryScreen() = default;
    // The file to deliver; it must stay until the screen is done with it.
    virtual void setBackupFileURL(const std::filesystem::path& url) = 0;
    // The file is a PDF export: other texts, no Wi-Fi, the file is removed
    // when the screen goes.
    virtual void setIsPDFExport(bool isPDFExport) = 0;
};

}  // namespace kestrin
