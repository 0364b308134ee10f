#pragma once

#include <memory>

#include "ui/backup/BackupWifi.h"

namespace kestrin {

// The download site's screen, opened after a backup was written: the
// computer fetches the backup at the address shown. The site stops when the
// screen is dismissed ("Done"), disappears or goes, and when the app enters
// the background (the screen is then dismissed without animation).
class BackupDownloadWifi : public BackupWifi {
public:
    static constexpr const char* kReadyHeader = "Your backup is ready for download.\nOpen your browser at:";
    static constexpr const char* kKeepOpenFooter =
        "Note: keep this screen open till your backup is fully downloaded on your computer";

    BackupDownloadWifi();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void DismissPressed();

protected:
    std::optional<std::string> runningHeader() const override { return kReadyHeader; }
    std::optional<std::string> runningFooter() const override { return kKeepOpenFooter; }
    // The two texts hold for section 0 with or without Wi-Fi.
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long section) override;
};

}  // namespace kestrin
