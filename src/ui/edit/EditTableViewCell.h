#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextFieldDelegate.h"

namespace platform {
class UIBarButtonItem;
class UIButton;
class UILabel;
class UITextField;
class UIToolbar;
}  // namespace platform

namespace kestrin {

class EditTableViewCellDelegate;

// The row of the item editor in which one field is edited: a caption and a
// one-line text field. A login, web-address or password field gets a
// proposal bar above the keyboard (at most two proposals, or one generated
// password); the cell then is its text field's delegate, so those three kinds
// are typed without a mask. The editor resets the cell (resetConfiguration)
// before it applies a configuration, so a configuration concerns only the row
// shown. Main thread only.
class EditTableViewCell : public platform::UITableViewCell, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kReuseIdentifier = "editCell";
    static constexpr double kBarHeight = 44;
    static constexpr double kTwoProposalsDivisor = 2.3;
    static constexpr size_t kMaxProposals = 2;
    static constexpr const char* kPasswordGeneratorImage = "AccessoryIcon_PasswordGenerator";
    // What the generated password proposal is called where its value cannot say it.
    static constexpr const char* kGeneratedPasswordLabel = "Generated password";
    // What the bar shows of a generated password: the same dots whatever its length.
    static constexpr const char* kMaskedProposal = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

    enum class Mode { None = -1, URL = 0, Login = 1, Password = 2 };

    explicit EditTableViewCell(platform::UITableViewCellStyle style = platform::UITableViewCellStyle::Default,
                               std::optional<std::string> reuseIdentifier = std::nullopt);

    // Made on first use (the cell must be owned by a shared pointer).
    const std::shared_ptr<platform::UILabel>& fieldTitle() {
        installSubviews();
        return fieldTitle_;
    }
    // Made on first use (the cell must be owned by a shared pointer).
    const std::shared_ptr<platform::UITextField>& fieldValue() {
        installSubviews();
        return fieldValue_;
    }
    const std::optional<std::string>& mask() const { return mask_; }
    void setMask(std::optional<std::string> mask) { mask_ = std::move(mask); }
    Mode mode() const { return mode_; }
    const std::shared_ptr<platform::UIToolbar>& predictionBar() const { return predictionBar_; }
    void setEditCellDelegate(const std::shared_ptr<EditTableViewCellDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<EditTableViewCellDelegate> editCellDelegate() const { return delegate_.lock(); }
    void setIsCreationMode(bool creation) { isCreationMode_ = creation; }
    bool isCreationMode() const { return isCreationMode_; }

    // Back to a plain field cell: no accessory, no proposal bar, secure entry
    // off, the text field's delegate cleared, no mode.
    void resetConfiguration();
    // Login proposals (most used logins, or stored logins completing the text).
    void applyLoginConfiguration();
    // Web-site proposals for what is typed.
    void applyURLConfiguration();
    // A generated password to take with one tap.
    void applyPasswordConfiguration();

    // The titles of the proposals the bar shows, in order ("" for the
    // disabled no-match item; the masked dots for a generated password).
    std::vector<std::string> proposalTitles() const;
    // The generated password the bar proposes (empty when none).
    const std::string& proposedPassword() const { return proposedPassword_; }
    // The proposal buttons of the bar, in order.
    std::vector<std::shared_ptr<platform::UIButton>> proposalButtons() const;

    // ---- Text field events ----
    void fieldValueBeginEditing();
    void fieldValueChanged();
    // A proposal button was tapped.
    void applyPrediction(const std::string& title);
    // The generated password item was tapped.
    void applyGeneratedPassword();
    // Shows a new proposal password in the bar of a password cell.
    void reloadPasswordGeneratorToolBarWithValue(const std::string& password);

    // UITextFieldDelegate (only while configured).
    bool textFieldShouldReturn(platform::UITextField& textField) override;
    void textFieldDidEndEditing(platform::UITextField& textField) override;
    bool textFieldShouldBeginEditing(platform::UITextField&) override { return true; }

    void layoutSubviews() override;

private:
    // Puts the caption and value views into the content view, once.
    void installSubviews();
    bool subviewsInstalled_ = false;
    void connectActions();
    void buildPredictionBar();
    void buildPredictionBarWithValues(const std::vector<std::string>& values, const std::string& noMatchText);
    void updatePredictionForCurrentLogin();
    void updatePredictionForCurrentURL();
    void applyURLPrediction(const std::string& title);
    void showNewGeneratedPassword();
    std::shared_ptr<platform::UIButton> makeProposalButton(const std::string& title, double width);

    std::shared_ptr<platform::UILabel> fieldTitle_;
    std::shared_ptr<platform::UITextField> fieldValue_;
    std::optional<std::string> mask_;
    Mode mode_ = Mode::None;
    std::shared_ptr<platform::UIToolbar> predictionBar_;
    std::string proposedPassword_;
    std::weak_ptr<EditTableViewCellDelegate> delegate_;
    bool isCreationMode_ = false;
    bool actionsConnected_ = false;
};

}  // namespace kestrin
