#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/UITextFieldDelegate.h"

namespace platform {
class UISwitch;
class UITextField;
class UIView;
}  // namespace platform

namespace kestrin {

// The encryption settings: file protection on or off, AES-256 for attached
// files on or off, and the size in MiB from which attached files are stored
// unencrypted. Each change applies to files written afterwards, which the
// screen says. The size field shows the limit the store applies, empty when
// there is none (every file is then encrypted); a size that is not a whole
// number above 0 is refused and the stored one stays. Main thread.
class SettingEncryptionViewController : public platform::UITableViewController,
                                        public platform::UITextFieldDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kAppleEncryption = "appleEncryption";
    static constexpr const char* kAES256Encryption = "AES256Encryption";
    static constexpr const char* kFileLimit = "FileLimit";
    static constexpr long kRecommendedLimit = 20;
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kNewItemsMessage = "Those new encryption options will apply to new item";
    static constexpr const char* kLargeLimitMessage =
        "You have setup a limit above the recommanded size for this device.\n Encrypting large file is process and "
        "memory consuming. This will slow down and may cause unexpected crash.";
    static constexpr const char* kValueIncorrectMessage = "Value incorrect";

    SettingEncryptionViewController();

    static std::string titleForActionKey(const std::string& key);
    static std::string descriptionForActionKey(const std::string& key);
    std::shared_ptr<platform::UIView> accessoryViewForActionKey(const std::string& key);

    // The stored limit as the store reads it; empty when none applies.
    static std::string fileLimitValue();
    // Stores the limit, flushes the defaults, then warns above 20.
    void saveFileLimitValue(long long megabytes);
    void promptFileChangeWarning(long long megabytes);
    void promptWarning();

    void changeSwitchAES256(platform::UISwitch& sender);
    void changeSwitchHardwareEnc(platform::UISwitch& sender);
    void fileLimitValueChanged(platform::UITextField& field);

    const std::vector<std::string>& sectionList() const { return sectionList_; }

    void viewDidLoad() override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView& tableView,
                                                                long section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

private:
    std::shared_ptr<platform::UISwitch> switchFor(bool on, void (SettingEncryptionViewController::*action)(platform::UISwitch&));

    std::vector<std::string> sectionList_;
};

}  // namespace kestrin
