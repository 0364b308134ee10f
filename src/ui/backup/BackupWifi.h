#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UILabel;
class UIView;
class NotificationObserver;
}  // namespace platform

namespace kestrin {

// The common screen of the two Wi-Fi transfer sites: it starts the site of
// its mode under a "Starting Wifi service..." HUD, shows the address in a
// header view while the site runs, and without Wi-Fi shows one empty section
// with the no-Wi-Fi texts. The device does not dim while it is visible.
// Main thread.
class BackupWifi : public AdvancedTableViewController {
public:
    static constexpr const char* kStartingText = "Starting Wifi service...";
    static constexpr const char* kNoWifiHeader = "No Wifi connection available!";
    static constexpr const char* kNoWifiFooter = "Note : Your Ipad/Iphone must be connected to the same local network";
    static constexpr const char* kIPAddressContext = "IPAddress";

    explicit BackupWifi(int mode);
    ~BackupWifi() override;

    int mode() const { return mode_; }
    bool isWIFIAvailable() const { return isWIFIAvailable_; }
    const std::shared_ptr<platform::UIView>& wifiAvailableView() const { return wifiAvailableView_; }
    const std::shared_ptr<platform::UILabel>& httpAdressLabel() const { return httpAdressLabel_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void startServer();
    void refreshLayout();

protected:
    // Whether the site may start now (the upload screen refuses while a
    // backup is being written); a refusal shows `refusalText` as header.
    virtual bool canStartServer() { return true; }
    virtual void prepareBeforeStart() {}
    std::optional<std::string> refusalText;

    // The texts shown while the site runs, section 0.
    virtual std::optional<std::string> runningHeader() const = 0;
    virtual std::optional<std::string> runningFooter() const = 0;

    long numberOfSectionsOfContent(platform::UITableView&) override { return 1; }
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 0; }
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long section) override;
    // The header and footer texts wrap over several lines instead of being cut.
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView& tableView,
                                                                      long section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;

    void stopServer();
    void stopObserving();
    // Observation tokens, dropped when the screen disappears.
    std::shared_ptr<platform::NotificationObserver> observer;

private:
    int mode_;
    bool isWIFIAvailable_ = false;
    bool started_ = false;
    std::shared_ptr<platform::UIView> wifiAvailableView_;
    std::shared_ptr<platform::UILabel> httpAdressLabel_;
};

}  // namespace kestrin
