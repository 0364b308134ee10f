#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIViewController.h"
#include "store/ZMFileType.h"

namespace platform {
class NSBundle;
class UIButton;
class UIView;
}  // namespace platform

namespace kestrin {

class CardView;
class KeyobardToolBar;
class ItemFieldViewInteractionController;
class ItemInterationController;

// The full card of an item, drawn from its template's nib (a layout 540 points
// wide): one field view controller per field view found by tag, the static
// texts localised, the whole scaled to the card size, the item's card
// background behind the fields (in the view tagged -10), and the open-file
// and flip buttons of document items. Serves the read-mode card, captures of
// the card (also masked for protected captures), template previews and the
// field structure of a template. Cards are display-only. Main thread only.
//
// Nib conventions: a field view carries the field's tag (its order in the
// template); a field's label tag x -100 stands for the field view when there
// is none; -10 hosts the background card; static texts tagged 100 or more
// stay readable in a masked capture. Localisation, masking and scaling by the
// card size concern the root view's direct subviews.
class XibController : public platform::UIViewController {
public:
    static constexpr const char* kOpenFullScreenNotification = "openFullScreen";
    static constexpr const char* kOpenDocButtonImage = "OpenDocButton.png";
    static constexpr const char* kBackSide = "backSide";
    static constexpr const char* kFrontSide = "frontSide";
    static constexpr const char* kNoViewLogFormat = "No view found in template {} for tag={}";
    static constexpr const char* kMaskCharacter = "\u2022";
    static constexpr long kBackgroundHostTag = -10;
    static constexpr long kLabelTagFactor = -100;
    static constexpr long kFirstReadableTag = 100;
    static constexpr int kDefaultFileType = FileTypePreviewFileDocument;
    static constexpr double kTemplateWidth = 540.0;
    static constexpr double kFlipDuration = 0.4;
    static constexpr double kActionButtonAnimationDuration = 0.3;
    static constexpr const char* kEmptyFieldFiller = "XXXX";
    // Localisation kinds: label text, text-field placeholder, text-field text, text-view text.
    static constexpr const char* kKindLabel = "L";
    static constexpr const char* kKindPlaceholder = "TP";
    static constexpr const char* kKindTextFieldText = "TT";
    static constexpr const char* kKindTextView = "TV";

    // ---- Creation ----
    // The card of an item at a card size (callers pass 26): nib of the item's
    // XIB name, fields bound, scaled to the size, background and values
    // loaded, favourite mark, magnification 2, action buttons. The caller then
    // sets read mode (setEditMode NO, NO). Null (logged) when the item has no
    // XIB name or its nib cannot be loaded.
    static std::shared_ptr<XibController> xibControllerWithItemIC(
        const std::shared_ptr<ItemInterationController>& itemIC, int docType);
    // The nib loaded (main bundle when null) and its static texts localised;
    // fileType 26. Null (logged) when the nib cannot be loaded.
    static std::shared_ptr<XibController> initWithNibName(const std::string& nibName,
                                                          const platform::NSBundle* bundle = nullptr);
    // The nib loaded as it is (no localisation, no card size): to read a
    // template's structure. Null (logged) when the nib cannot be loaded.
    static std::shared_ptr<XibController> initWithNibNameForExport(const std::string& nibName,
                                                                   const platform::NSBundle* bundle = nullptr);
    // Binds an item to the loaded nib in preview mode: fields bound, text
    // views keep the nib's sample texts, magnification 2, preview look.
    void initDataContentWithItemIC(const std::shared_ptr<ItemInterationController>& itemIC);

    XibController() = default;

    // ---- State ----
    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }
    void setItemIC(const std::shared_ptr<ItemInterationController>& itemIC) { itemIC_ = itemIC; }
    const std::vector<std::shared_ptr<ItemFieldViewInteractionController>>& itemFieldViewControllers() const {
        return itemFieldViewControllers_;
    }
    const std::shared_ptr<CardView>& backgroundCardView() const { return backgroundCardView_; }
    const std::shared_ptr<platform::UIButton>& actionOpenFileButton() const { return actionOpenFileButton_; }
    const std::shared_ptr<platform::UIButton>& flipButton() const { return flipButton_; }
    int fileType() const { return fileType_; }
    bool optimizedForLowResolution() const { return optimizedForLowResolution_; }
    void setOptimizedForLowResolution(bool on) { optimizedForLowResolution_ = on; }
    bool editMode() const { return editMode_; }

    // ---- Binding and data ----
    // One field view controller per template field of the item that is
    // neither a custom field nor in the note, address or web section: the
    // view of the field's tag, else a label of tag x -100; a field with
    // neither is logged and skipped.
    void initItemFieldViewControllers();
    // Background card, favourite mark, then the values of every field.
    void loadDataIntoGUI();
    void saveData();
    void setPreviewMode();
    // Every field view controller prepares its keyboard for its type and keeps
    // the toolbar, whose view goes above the keyboard (none when null).
    void defaultKeyboardValueWithKeyboardController(const std::shared_ptr<KeyobardToolBar>& keyboardController);
    void rememberXIBDefaultValueForTextView();
    void overwriteValueForTextViewWithRememberedDefaultValue();
    void createActionButton();
    // The dump of every field view controller, in creation order.
    platform::Value xibStructure();
    // The views that take the keyboard, in field order.
    std::vector<std::shared_ptr<platform::UIView>> orderedListOfResponder();

    // ---- Modes ----
    // Records the mode, forwards it, then hides the action buttons.
    void setEditMode(bool editMode, bool animated);
    // Shown: the open-file button in read mode only and the flip mark; hidden: neither.
    void setActionButtonVisible(bool visible);
    void setActionButtonVisible(bool visible, bool animated);
    void improveGUIWithMagnification(int magnification);
    // Hides the views (with caption, mirror label and background) of password fields.
    void hidePasswordField();
    void scrollToTopAllTextViews();
    // Masks values for a protected capture: every label, text field and text
    // view of the card tagged 99 or less shows one bullet per character, and
    // so does every bound field view wherever it lies; tags of 100 and more
    // keep their text.
    void ofuscateData();

    // ---- Background and marks ----
    // The item's card (document preview or template background) as the
    // background, with the flip mark for a two-sided scan.
    void refreshBackground();
    // Replaces the background card, sized to the view tagged -10 and added to it.
    void setBackground(const std::shared_ptr<CardView>& card);
    void displayFavorite(bool favorite);
    // For a capture: no favourite mark, no flip mark, extended style; else the
    // item's marks and the normal style.
    void prepareForCapture(bool capture);

    // ---- Action buttons ----
    // A visible "OpenDocButton.png" button (withImage) or an invisible one
    // over the whole card, centred on the card; posts "openFullScreen".
    void addBigOpenFileButtonWithImage(bool withImage);
    void openFilePressed();
    // An invisible square button, a quarter of the card wide, in the lower right corner.
    void addFlipButton();
    // Turns the card over (the item's card side) and redraws the background.
    void flipButtonPressed();
    void addActionButtons() {}

    // ---- Sizing ----
    // Scales the direct subviews (frames, fonts) by the card size's ratio and
    // sizes the root to it; a ratio of exactly 1 leaves the template as it is.
    void resizeXIBToDocType(int docType);
    // The same to a rectangle (ratio = its width / 540), always.
    void resizeXIBToRect(const platform::CGRect& rect);
    // Scales a view and, by recursion, its subviews to a rectangle, in whole points.
    void manualResizeOfView(const std::shared_ptr<platform::UIView>& view, const platform::CGRect& rect);
    // Flexible right and bottom margins for the view and every view below it.
    static void removeAutoresizingMaskForView(const std::shared_ptr<platform::UIView>& view);

    // ---- Localisation ----
    // Replaces the static texts of the direct subviews by their translations
    // of key "<nib>-<kind>-<English text>"; empty texts are left alone, and so
    // is a text whose key the table lacks.
    void initLocalizationforIdentifier(const std::string& nibName);
    // The strings-file lines the table needs for the nib, as loaded:
    // "\"<nib>-<kind>-<text>\" = \"<text>\";\n" per text, in the order met.
    // Empty when the nib cannot be loaded.
    std::string extractXibStringWithIdentifier(const std::string& nibName);
    static std::string localizationKey(const std::string& nibName, const std::string& kind, const std::string& text);

    // Loads the nib of nibName() from the bundle given at creation.
    void loadView() override;

private:
    static std::shared_ptr<XibController> loadNib(const std::string& nibName, const platform::NSBundle* bundle);
    std::shared_ptr<platform::UIButton> makeInvisibleButton() const;
    void scaleDirectSubviews(double ratio, bool scaleShadows);
    void maskView(platform::UIView& view);

    std::shared_ptr<ItemInterationController> itemIC_;
    std::vector<std::shared_ptr<ItemFieldViewInteractionController>> itemFieldViewControllers_;
    std::shared_ptr<CardView> backgroundCardView_;
    std::shared_ptr<platform::UIButton> actionOpenFileButton_;
    std::shared_ptr<platform::UIButton> flipButton_;
    const platform::NSBundle* bundle_ = nullptr;
    bool nibLoaded_ = false;
    int fileType_ = kDefaultFileType;
    bool optimizedForLowResolution_ = false;
    bool editMode_ = false;
};

}  // namespace kestrin
