#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "store/ZMFileType.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
class UITapGestureRecognizer;
class UITextField;
class UITextView;
class UIView;
}  // namespace platform

namespace kestrin {

class KeyobardToolBar;

// The presentation of one field view of a card: the template's view for the
// field (text field, text view or image button) with its companion labels
// found by tag in the same superview (caption = tag x 100, help text = tag x
// 1000, mirror label = tag x -100), and the white background drawn behind it
// where the card asks for one. Cards are display-only: in read mode the
// controller refuses editing and covers its view so that it takes no input.
// It owns the views it holds. Main thread only.
class CustomInputFieldController : public platform::UITextFieldDelegate,
                                   public std::enable_shared_from_this<CustomInputFieldController> {
public:
    // The image behind fields that need a white background.
    static constexpr const char* kWhiteBackgroundImageName = "TextField_Bg_White_iPhone";
    // The kind of card whose ratio sets the inset of the white background.
    static constexpr int kBackgroundRatioFileType = FileTypePreviewFileDocument;
    static constexpr double kEditModeAnimationDuration = 0.3;

    // A text field, text view or button becomes the central view; a label
    // becomes the mirror label and a text field made from it (its frame, font,
    // alignment, half its point size as minimum, its text as placeholder, its
    // tag / -100) is added beside it as the central view. Call attach() once
    // the controller is held by a shared pointer.
    explicit CustomInputFieldController(const std::shared_ptr<platform::UIView>& view);
    ~CustomInputFieldController() override;
    CustomInputFieldController(const CustomInputFieldController&) = delete;
    CustomInputFieldController& operator=(const CustomInputFieldController&) = delete;

    // Becomes the delegate of its text field (which it then refuses to edit in
    // read mode). Needs the controller to be owned by a shared pointer.
    void attach();

    // ---- Views ----
    const std::shared_ptr<platform::UIView>& centralView() const { return centralView_; }
    bool isTypeTextField() const;
    bool isTypeTextView() const;
    bool isTypeButton() const;
    // The central view as that kind, or null when it is of another kind.
    std::shared_ptr<platform::UITextField> centralTextField() const;
    std::shared_ptr<platform::UITextView> centralTextView() const;
    std::shared_ptr<platform::UIButton> centralButton() const;
    // Companion labels, looked up once in the central view's superview; null
    // when none (or the view of that tag is not a label).
    std::shared_ptr<platform::UILabel> associatedField();
    std::shared_ptr<platform::UILabel> associatedHelpText();
    std::shared_ptr<platform::UILabel> mirrorLabel();
    // The white background behind the field, when one was made.
    const std::shared_ptr<platform::UIImageView>& associatedBackgroundField() const { return backgroundView_; }
    // The view that takes the keyboard: the text field or text view, none for a button.
    std::shared_ptr<platform::UIView> firstResponder() const;
    // The transparent button that covers a text field or image button, once made.
    const std::shared_ptr<platform::UIButton>& coverButton() const { return coverButton_; }
    const std::shared_ptr<platform::UITapGestureRecognizer>& tapRecognizer() const { return tapRecognizer_; }

    // ---- Flags ----
    bool editMode() const { return editMode_; }
    bool isSecured() const { return secured_; }
    void setSecured(bool secured) { secured_ = secured; }
    bool optimizedForLowResolution() const { return optimizedForLowResolution_; }
    // Marked by the text-field background rule (a rounded field lost its border).
    bool needReadOnlyBackground() const { return needReadOnlyBackground_; }

    // ---- Data (subclasses bind a value) ----
    virtual void loadData() {}
    virtual void saveData() {}

    // ---- Presentation ----
    // Records the flag; moves a text field by the magnification (1: 1 point up
    // and 2 taller; 2: 1 point down and 2 shorter) and applies the background
    // rules of text fields and text views; a button is left alone.
    void improveGUIWithMagnification(int magnification, bool optimizedForLowResolution);
    // Covers a text field or image button with a transparent button that takes
    // touches and does nothing; gives a text view a tap recogniser that does
    // nothing. Made once.
    void createActionButton();
    // Read mode (NO) hides empty fields and their captions, masks secured
    // values, shows the mirror label or the white background, and colours the
    // texts; edit mode (YES) shows every view editable. Recomputed completely
    // on every call; animated runs it inside a 0.3 s animation.
    void setEditMode(bool editMode, bool animated);
    void setEditMode(bool editMode) { setEditMode(editMode, false); }
    // The card's field buttons have no look of their own: nothing to show or hide.
    void setActionButtonVisible(bool, bool) {}
    // Prepares the field for typing: the keyboard, capitalisation and secure
    // entry its field type asks for, and the keyboard toolbar's view as the
    // accessory view above the keyboard (none when null). The controller keeps
    // the toolbar from then on. A button is left alone.
    virtual void defaultKeyboardValueWithKeyboardController(const std::shared_ptr<KeyobardToolBar>& keyboardController);
    // The keyboard toolbar given last; null before.
    const std::shared_ptr<KeyobardToolBar>& keyboardToolBar() const { return keyboardToolBar_; }
    // Template preview: an empty text field shows its placeholder as text,
    // read mode, and the image button shows even without an icon.
    virtual void setPreviewMode();
    virtual void setFontColorForMode(bool editMode);
    // The colour of the field's texts in read mode.
    virtual platform::UIColor colorForText();
    // The field stands on a white background in read mode.
    virtual bool needBackgroundInReadOnly();
    // Whether the image button shows in read mode (an item icon exists).
    virtual bool hasImageToShow() { return false; }

    // A description of a view: "frame", "text", "font", "textAlignement",
    // "placeHolder", "backgroundFieldType" (each only when present).
    platform::Value extractCommonInfoForObject(const platform::UIView& view);
    // The name of a text alignment ("AlignmentLeft", ..., "NotSupported").
    static std::string alignementName(int alignment);

    // UITextFieldDelegate: no editing outside edit mode.
    bool textFieldShouldBeginEditing(platform::UITextField&) override { return editMode_; }

protected:
    // The keyboard settings for a field type, applied to the text field or text view.
    // Keeps the toolbar and puts its view above the keyboard.
    void applyKeyboardForFieldType(const std::string& type, const std::shared_ptr<KeyobardToolBar>& keyboardController);
    // The field's tag (the central view's).
    long fieldTag() const;
    // Empty text field or text view; a button is never empty.
    bool isEmpty() const;
    void applyPresentation(bool editMode);
    void makeBackground();
    void applyTextFieldBackgroundRule();
    void applyTextViewBackgroundRule();

private:
    std::shared_ptr<platform::UILabel> lookupLabel(long tag, bool& searched, std::shared_ptr<platform::UILabel>& found);

    std::shared_ptr<platform::UIView> centralView_;
    std::shared_ptr<platform::UIImageView> backgroundView_;
    std::shared_ptr<KeyobardToolBar> keyboardToolBar_;
    std::shared_ptr<platform::UIButton> coverButton_;
    std::shared_ptr<platform::UITapGestureRecognizer> tapRecognizer_;
    std::shared_ptr<platform::UILabel> associatedField_;
    std::shared_ptr<platform::UILabel> helpText_;
    std::shared_ptr<platform::UILabel> mirrorLabel_;
    bool associatedFieldSearched_ = false;
    bool helpTextSearched_ = false;
    bool mirrorLabelSearched_ = false;
    bool editMode_ = false;
    bool secured_ = false;
    bool needReadOnlyBackground_ = false;
    bool optimizedForLowResolution_ = false;
};

}  // namespace kestrin
