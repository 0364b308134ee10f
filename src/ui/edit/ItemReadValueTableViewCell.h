#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/edit/ReadValueActionPolicy.h"

namespace platform {
class UILabel;
}

namespace kestrin {

class FieldInteractionController;

// One field of the item detail in read mode: the field's name above its
// value. A secret (password kinds) shows one "•" per character until
// revealed; its reveal state is stored with the field (ATTRIBUTE_1), saved at
// once, so it holds over reloads, reopenings and relaunches. Phone, e-mail
// and web-address fields get a call, mail or browse button when their value
// passes ReadValueActionPolicy (the browse button only while this build has
// the private browser); the buttons post requests that the visible detail
// handles. The value is never logged. Main thread only.
class ItemReadValueTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "readCell";
    // Requests handled by the visible item detail, posted synchronously; the
    // object's type is fixed per name and holds only during the post.
    static constexpr const char* kItemSendMailNotification = "itemSendMail";  // object: const std::string*
    static constexpr const char* kOpenPrivateBrowserNotification =
        "openPrivateBrowser";  // object: FieldInteractionController*
    static constexpr const char* kShowTextInLargeTypeNotification = "showTextInLargeType";
    // "showTextInLargeType" has a const LargeTypeRequest* as object and an
    // empty userInfo: the text, the label and the cell travel together, and
    // no value sits in a dictionary that a logger could print.
    struct LargeTypeRequest {
        std::string text;
        std::shared_ptr<platform::UILabel> labelView;
        std::shared_ptr<platform::UIView> sourceView;
    };
    // Actions of the edit menu.
    static constexpr const char* kCopyAction = "copy:";
    static constexpr const char* kShowTextInLargeTypeAction = "showTextInLargeType:";
    // Button names (pictures of the bundle, also the buttons' accessibility labels).
    static constexpr const char* kZoomImage = "AccessoryIcon_Zoom";
    static constexpr const char* kShowPasswordImage = "AccessoryIcon_ShowPassword";
    static constexpr const char* kHidePasswordImage = "AccessoryIcon_HidePassword";
    static constexpr const char* kPhoneImage = "AccessoryIcon_Phone";
    static constexpr const char* kEmailImage = "AccessoryIcon_Email";
    static constexpr const char* kBrowseImage = "AccessoryIcon_Browse";
    static constexpr double kButtonSize = 44;
    static constexpr double kButtonSpacing = 2;

    explicit ItemReadValueTableViewCell(platform::UITableViewCellStyle style = platform::UITableViewCellStyle::Default,
                                        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));

    std::shared_ptr<platform::UILabel> titleField();
    std::shared_ptr<platform::UILabel> subtitleField();

    const std::shared_ptr<FieldInteractionController>& fieldIC() const { return fieldIC_; }
    void setFieldIC(std::shared_ptr<FieldInteractionController> field) { fieldIC_ = std::move(field); }

    // Called with the store's error when saving the reveal state failed; the
    // row then keeps the state it had.
    void setRevealFailureHandler(std::function<void(const platform::Error&)> handler) {
        revealFailure_ = std::move(handler);
    }

    bool isSecured() const { return isSecured_; }
    // YES masks the value and installs the large-type and show buttons; NO
    // shows the value.
    void setIsSecured(bool secured);
    bool isSecureMode() const { return isSecureMode_; }
    ReadValueActionPolicy::Mode actionMode() const { return actionMode_; }

    void setShowPasswordAccessoryView();
    void setHidePasswordAccessoryView();
    // Reveals a masked secret or masks a revealed one, saving the new state
    // with the field first; nothing for a row that is not secured.
    void displayOrHidePassword();
    // The action button from the field's type and value.
    void configureCellAction();
    void createCellActionButton();
    // One button per picture name, sending the action of the same index; the
    // lists must have the same length (else logged, accessory unchanged).
    bool setAccessoryViewWithImageNamesAndActions(const std::vector<std::string>& imageNames,
                                                  const std::vector<std::string>& actions);
    void setAccessoryViewWithImageNameAndAction(const std::string& imageName, const std::string& action);

    // Button actions.
    void callCurrentPhoneNumber();
    void sendAMailToCurrentAddress();
    void browseURL();
    void showTextInLargeType();

    // Whether the row's edit menu offers the action: copy always, large type
    // except for a note.
    bool canPerformAction(const std::string& action);
    // A note: its name holds "note", in any case and without diacritics.
    static bool isNoteFieldName(const std::string& name);

    void layoutSubviews() override;

private:
    using Action = void (ItemReadValueTableViewCell::*)();
    static Action actionNamed(const std::string& name);
    void showValue();
    void maskValue();

    std::shared_ptr<FieldInteractionController> fieldIC_;
    std::shared_ptr<platform::UILabel> title_;
    std::shared_ptr<platform::UILabel> subtitle_;
    std::function<void(const platform::Error&)> revealFailure_;
    bool isSecured_ = false;
    bool isSecureMode_ = false;
    ReadValueActionPolicy::Mode actionMode_ = ReadValueActionPolicy::Mode::None;
};

}  // namespace kestrin
