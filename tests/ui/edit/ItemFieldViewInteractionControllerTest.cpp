/*
 * Binds one view on a test card to one named field of an item and checks what the view then shows.
 * A typical test adds a view under a numeric tag, binds it, lets showOnCard fill and style it, and
 * reads back text, alpha, frame and colours. Tags tie the views of a field together: for tag 3 the
 * caption has tag 300, the help text 3000 and a label standing in for the text field -300. Item
 * values and the card background have to be set before the show or load that is meant to pick them
 * up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/NSDate+Formatter.h"
#include "common/NSDate+Utilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "store/EncFileManagement.h"
#include "tests/ui/edit/CardFieldFixture.h"
#include "ui/common/KeyobardToolBar.h"

namespace kestrin::test {
namespace {

using namespace platform;

// As many bullets as the stored password "s3cr" has characters.
constexpr const char* kBullets4 = "\u2022\u2022\u2022\u2022";

// The label's tag carries the field's: -300 / -100 = 3, which is the tag the made text field must
// get. Frame, font, alignment and superview come from the label too, and the label's nib text
// turns into the placeholder.
TEST_F(CardFieldTest, AFieldWithOnlyALabelGetsATextFieldMadeFromTheLabel) {
    auto label = addLabel(-300, {{20, 200}, {300, 30}}, "Web address");
    label->setFont(UIFont::fontWithName("Helvetica", 20));
    label->setTextAlignment(NSTextAlignment::Right);
    ASSERT_TRUE(item->setValueForFieldName(std::string("example.org"), "Url"));

    // Binding alone creates the text field; the checks up to the mirror label run before any value
    // is loaded.
    auto controller = bind(label, "Url");
    ASSERT_TRUE(controller);
    auto made = controller->centralTextField();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->tag(), 3);
    EXPECT_EQ(made->frame(), label->frame());
    EXPECT_EQ(made->font(), label->font());
    EXPECT_EQ(made->minimumFontSize(), 10);
    EXPECT_EQ(made->textAlignment(), NSTextAlignment::Right);
    EXPECT_EQ(made->placeholder(), std::optional<std::string>("Web address"));
    EXPECT_EQ(made->superview(), card);
    EXPECT_EQ(controller->mirrorLabel(), label);

    // Read mode: the label shows the value, the made field stays invisible.
    showOnCard(*controller);
    EXPECT_EQ(label->text(), std::optional<std::string>("example.org"));
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_EQ(made->alpha(), 0);
}

TEST_F(CardFieldTest, ALabelFieldOnACardAskingForFieldBackgroundsShowsTheTextFieldOnWhite) {
    // Choosing this image is what makes the item ask for field backgrounds; the assertion below
    // stops the test if that link is broken, since the alphas would then mean nothing.
    item->setCustomBackgoundImageFile(std::string("CardBackground_WTF_Blue.png"));
    ASSERT_TRUE(item->needBackgroundField());
    auto label = addLabel(-300, {{20, 200}, {300, 30}}, "Web address");
    ASSERT_TRUE(item->setValueForFieldName(std::string("example.org"), "Url"));

    auto controller = bind(label, "Url");
    showOnCard(*controller);
    // The reverse of plain read mode, where the label has alpha 1 and the made text field 0.
    // Exactly one of the two may be visible, or the value would be drawn twice.
    EXPECT_EQ(label->alpha(), 0);
    EXPECT_EQ(controller->centralView()->alpha(), 1);
    ASSERT_TRUE(controller->associatedBackgroundField());
    EXPECT_EQ(controller->associatedBackgroundField()->alpha(), 1);
    // On the white background the text is black whatever the card.
    EXPECT_EQ(controller->centralTextField()->textColor(), UIColor::blackColor());
}

// Masking a text field leaves its text alone: the field still holds "s3cr" and secure entry hides
// it on screen. Code that reads the text back therefore gets the real password.
TEST_F(CardFieldTest, PasswordsAreMaskedAndOtherFieldsAreNot) {
    auto password = addView<UITextField>(2, {{20, 100}, {300, 30}});
    auto login = addView<UITextField>(1, {{20, 50}, {300, 30}});
    auto passwordController = bind(password, "Password");
    auto loginController = bind(login, "Username");
    showOnCard(*passwordController);
    showOnCard(*loginController);
    EXPECT_EQ(password->text(), "s3cr");
    EXPECT_TRUE(password->isSecureTextEntry());
    EXPECT_TRUE(passwordController->isSecured());
    EXPECT_FALSE(login->isSecureTextEntry());
    EXPECT_EQ(login->text(), "jdoe");
}

// A label has no secure entry mode, so here the mask has to be in the text itself. The value must
// not reach the label at all.
TEST_F(CardFieldTest, APasswordShownThroughItsLabelShowsBulletsNotTheValue) {
    auto label = addLabel(-200, {{20, 100}, {300, 30}}, "Password");
    auto controller = bind(label, "Password");
    showOnCard(*controller);
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_EQ(label->text(), std::optional<std::string>(kBullets4));
}

// With no value for "Url", the text field (tag 3), its caption (300) and its help text (3000) all
// go to alpha 0 together. A text view is treated differently: empty or not, it keeps its place on
// the card, read-only.
TEST_F(CardFieldTest, AnEmptyTextFieldHidesWithItsCaptionAndAnEmptyTextViewStays) {
    auto url = addView<UITextField>(3, {{20, 150}, {300, 30}});
    auto caption = addLabel(300, {{20, 120}, {300, 20}}, "Address");
    auto help = addLabel(3000, {{20, 185}, {300, 20}}, "Where you sign in");
    auto urlController = bind(url, "Url");
    showOnCard(*urlController);
    EXPECT_EQ(url->alpha(), 0);
    EXPECT_EQ(caption->alpha(), 0);
    EXPECT_EQ(help->alpha(), 0);
    EXPECT_EQ(urlController->associatedField(), caption);
    EXPECT_EQ(urlController->associatedHelpText(), help);

    auto note = addView<UITextView>(91, {{20, 220}, {500, 100}});
    auto noteController = bind(note, "addNote");
    showOnCard(*noteController);
    EXPECT_EQ(note->alpha(), 1);
    EXPECT_FALSE(note->isEditable());

    // A filled field shows with its caption.
    ASSERT_TRUE(item->setValueForFieldName(std::string("example.org"), "Url"));
    // The same controller is shown a second time, so the alphas must be worked out again from the
    // current value and not kept from the first, empty pass.
    showOnCard(*urlController);
    EXPECT_EQ(url->alpha(), 1);
    EXPECT_EQ(caption->alpha(), 1);
}

// The caption of tag 1 is looked up under tag 100, where a plain view sits. A view that is no
// label counts as not found, and that miss is kept just like a hit.
TEST_F(CardFieldTest, CompanionLookupsThatFindNoLabelAreRemembered) {
    auto login = addView<UITextField>(1, {{20, 50}, {300, 30}});
    auto notALabel = addView<UIView>(100, {{0, 0}, {10, 10}});
    auto controller = bind(login, "Username");
    EXPECT_FALSE(controller->associatedField());
    // A label added later is not looked for again.
    notALabel->removeFromSuperview();
    addLabel(100, {{20, 20}, {300, 20}}, "Login");
    EXPECT_FALSE(controller->associatedField());
}

// Goes through the static conversion without any view. The expected strings come from the same
// formatters, so the cases check which form a type selects, not the formatters' own output;
// "MonthYear" is the exception with its literal "03/2026".
TEST_F(CardFieldTest, DisplayFormsOfStoredDates) {
    const std::string stored = "2026-03-05T10:20:00";
    const auto date = Formatter::parseDateString(stored);
    ASSERT_TRUE(date);
    struct Case {
        std::optional<std::string> type;
        std::optional<std::string> value;
        std::optional<std::string> expected;
    };
    // Conversion needs both a date type and a value that parses. Otherwise the input comes back as
    // it was: unparsable text, an empty string, a missing value, a "String" type or no type at
    // all. Missing stays missing and doesn't turn into an empty string.
    const Case cases[] = {
        {"Date", stored, Formatter::dayMonthYearDateString(*date)},
        {"MonthYear", stored, std::string("03/2026")},
        {"Time", stored, Utilities::timeString(*date)},
        {"Date", std::string("not a date"), std::string("not a date")},
        {"String", stored, stored},
        {"Date", std::string(""), std::string("")},
        {"Date", std::nullopt, std::nullopt},
        {std::nullopt, stored, stored},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemFieldViewInteractionController::displayValue(c.type, c.value), c.expected)
            << c.type.value_or("(none)") << " " << c.value.value_or("(none)");
    }
}

TEST_F(CardFieldTest, ARoundedFieldLosesItsBorderAndShowsOnWhiteWhenFilled) {
    // Rules out the other reason for a white background, the card's own request, so that the
    // rounded border set below is the cause being tested.
    ASSERT_FALSE(item->needBackgroundField());
    const CGRect frame{{20, 50}, {300, 40}};
    auto login = addView<UITextField>(1, frame);
    login->setBorderStyle(UITextBorderStyle::RoundedRect);
    auto controller = bind(login, "Username");
    showOnCard(*controller);

    EXPECT_EQ(login->borderStyle(), UITextBorderStyle::None);
    EXPECT_TRUE(controller->needBackgroundInReadOnly());
    auto background = controller->associatedBackgroundField();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->alpha(), 1);
    // Just below the field, over the field's frame (after the magnification
    // move), the field inset inside it.
    const auto& siblings = card->subviews();
    auto below = std::find(siblings.begin(), siblings.end(), background);
    // Both checks guard the dereference that follows: the background must be among the siblings
    // and must not be the last one. Subviews run from back to front, so the next entry is the view
    // drawn directly above it.
    ASSERT_NE(below, siblings.end());
    ASSERT_NE(below + 1, siblings.end());
    EXPECT_EQ(*(below + 1), login);
    // The inset is 6 points scaled by the document type's ratio and cut to whole points, so the
    // expected frame follows the ratio and isn't fixed here.
    const double inset = std::trunc(6 * EncFileManagement::expectedRatioForDocType(26));
    // The field started at y 50 with height 40. The move takes one point off the top and one off
    // the bottom: 50 + 1 = 51 and 40 - 2 = 38.
    const CGRect moved{{20, 51}, {300, 38}};
    EXPECT_EQ(background->frame(), moved);
    EXPECT_EQ(login->frame(), CGRectInset(moved, inset, inset));
    EXPECT_EQ(controller->dump()["mainView"]["backgroundFieldType"], Value("whiteBackground"));
}

// The background view is made even when there is nothing to show, and is hidden by its alpha. Its
// existence therefore doesn't tell whether the field is filled.
TEST_F(CardFieldTest, AnEmptyRoundedFieldHidesItsBackground) {
    auto url = addView<UITextField>(3, {{20, 50}, {300, 40}});
    url->setBorderStyle(UITextBorderStyle::RoundedRect);
    auto controller = bind(url, "Url");
    showOnCard(*controller);
    ASSERT_TRUE(controller->associatedBackgroundField());
    EXPECT_EQ(controller->associatedBackgroundField()->alpha(), 0);
}

TEST_F(CardFieldTest, MagnificationMovesTextFieldsOnly) {
    struct Case {
        int magnification;
        CGRect expected;
    };
    // The move keeps the vertical centre at 70 and leaves x and width alone. Value 1 grows the
    // field by a point on each side (49 + 42 / 2 = 70), 2 shrinks it by the same amount (51 + 38 /
    // 2 = 70), and 3 changes nothing.
    const Case cases[] = {
        {1, {{20, 49}, {300, 42}}},
        {2, {{20, 51}, {300, 38}}},
        {3, {{20, 50}, {300, 40}}},
    };
    for (const auto& c : cases) {
        auto login = addView<UITextField>(1, {{20, 50}, {300, 40}});
        // A bordered field gets no background, so only the move shows.
        login->setBorderStyle(UITextBorderStyle::Line);
        auto controller = bind(login, "Username");
        controller->improveGUIWithMagnification(c.magnification, true);
        EXPECT_EQ(login->frame(), c.expected) << c.magnification;
        EXPECT_TRUE(controller->optimizedForLowResolution());
        EXPECT_FALSE(controller->associatedBackgroundField());
        // Each turn adds a field with tag 1, so the old one leaves the card first and lookups by
        // tag can't meet it.
        login->removeFromSuperview();
    }
    // The value 2 that shrinks a text field must leave a button's frame untouched.
    auto button = addView<UIButton>(1, {{20, 50}, {100, 100}});
    bind(button, "Username")->improveGUIWithMagnification(2, false);
    EXPECT_EQ(button->frame(), (CGRect{{20, 50}, {100, 100}}));
}

// The paging flag marks a text view as boxed. Improving the view reads the mark and clears it,
// because with paging left on the text would scroll in whole pages. The second view has the same
// tag and frame without the mark, so the flag alone makes the difference.
TEST_F(CardFieldTest, OnlyABoxedTextViewGetsABackground) {
    auto boxed = addView<UITextView>(91, {{20, 200}, {500, 100}});
    boxed->setPagingEnabled(true);
    auto controller = bind(boxed, "addNote");
    controller->improveGUIWithMagnification(2, false);
    EXPECT_FALSE(boxed->isPagingEnabled());
    EXPECT_TRUE(controller->associatedBackgroundField());

    auto plain = addView<UITextView>(91, {{20, 200}, {500, 100}});
    auto plainController = bind(plain, "addNote");
    plainController->improveGUIWithMagnification(2, false);
    EXPECT_FALSE(plainController->associatedBackgroundField());
}

TEST_F(CardFieldTest, ASquareImageButtonWithoutIconShowsItsPlaceholderOnlyInPreviews) {
    // Neither an icon of its own nor its template's.
    item->item()->setdefaultIcon(std::nullopt);
    ASSERT_FALSE(item->hasIcon());
    auto button = addView<UIButton>(1, {{20, 20}, {100, 100}});
    auto controller = bind(button, "Username");
    showOnCard(*controller);
    EXPECT_EQ(button->alpha(), 0);
    // Preview mode takes effect at once on a controller already shown; no second show is needed to
    // bring the button back.
    controller->setPreviewMode();
    EXPECT_EQ(button->alpha(), 1);
    EXPECT_EQ(controller->firstResponder(), nullptr);
}

TEST_F(CardFieldTest, FittedImagesShowAspectFitAtTheirNaturalSize) {
    // The pixel buffer has 200 * 100 * 4 bytes, four for each RGBA pixel, and is zero-filled
    // because only the sizes matter here.
    auto wide = UIImage::imageWithCGImage(CGImage::createWithRGBA(200, 100, std::vector<uint8_t>(200 * 100 * 4).data()));
    // The smaller of the two scales wins: min(100 / 200, 100 / 100) = 0.5, giving 100 x 50. For
    // the 400 x 50 box below, min(2, 0.5) is 0.5 again, so the result has the same size and isn't
    // widened to fill the box.
    auto fitted = ItemFieldViewInteractionController::fittedImage(wide, {100, 100});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), (CGSize{100, 50}));
    auto tall = ItemFieldViewInteractionController::fittedImage(wide, {400, 50});
    EXPECT_EQ(tall->size(), (CGSize{100, 50}));
    EXPECT_EQ(ItemFieldViewInteractionController::fittedImage(nullptr, {10, 10}), nullptr);
}

// Two different means keep input away. A text field refuses editing through its delegate and gets
// a cover button of the same frame; a text view gets a tap recognizer.
TEST_F(CardFieldTest, CardFieldsTakeNoInput) {
    auto login = addView<UITextField>(1, {{20, 50}, {300, 30}});
    auto note = addView<UITextView>(91, {{20, 200}, {500, 100}});
    auto loginController = bind(login, "Username");
    auto noteController = bind(note, "addNote");
    showOnCard(*loginController);
    showOnCard(*noteController);

    ASSERT_TRUE(login->delegate());
    EXPECT_FALSE(login->delegate()->textFieldShouldBeginEditing(*login));
    auto cover = loginController->coverButton();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->frame(), login->frame());
    EXPECT_TRUE(cover->isExclusiveTouch());
    const auto& siblings = card->subviews();
    auto at = std::find(siblings.begin(), siblings.end(), login);
    // The cover must come straight after the field in the subviews, which puts it on top, where it
    // receives the touches meant for the field.
    ASSERT_NE(at + 1, siblings.end());
    EXPECT_EQ(*(at + 1), cover);
    // Nobody asked for taps in this test, so the cover takes them without an action attached.
    EXPECT_TRUE(cover->allTargets().empty());
    EXPECT_TRUE(noteController->tapRecognizer());
    EXPECT_EQ(note->gestureRecognizers().size(), 1u);
    // Made once.
    loginController->createActionButton();
    EXPECT_EQ(loginController->coverButton(), cover);
}

TEST_F(CardFieldTest, TextColoursFollowTheCardBackground) {
    auto login = addView<UITextField>(1, {{20, 50}, {300, 30}});
    // A line border keeps the field from getting a white background, on which its text would be
    // black whatever the card's colour.
    login->setBorderStyle(UITextBorderStyle::Line);
    auto caption = addLabel(100, {{20, 20}, {300, 20}}, "Login");
    auto note = addView<UITextView>(91, {{20, 200}, {500, 100}});
    auto loginController = bind(login, "Username");
    auto noteController = bind(note, "addNote");

    item->setCustomBackgoundImageFile(std::string("CardBackground_WT_Night.png"));
    ASSERT_TRUE(item->labelIsOnDarkBackground());
    showOnCard(*loginController);
    showOnCard(*noteController);
    EXPECT_EQ(login->textColor(), UIColor::whiteColor());
    EXPECT_EQ(caption->textColor(), UIColor::whiteColor());
    EXPECT_EQ(caption->shadowColor, UIColor::clearColor());
    // Note, address and web fields stay black.
    EXPECT_EQ(note->textColor(), UIColor::blackColor());

    item->setCustomBackgoundImageFile(std::string("CardBackground_Day.png"));
    // Leaving edit mode is enough to apply the colours again after the card image has changed; the
    // field isn't shown anew.
    loginController->setEditMode(false);
    EXPECT_EQ(login->textColor(), UIColor::blackColor());
}

TEST_F(CardFieldTest, NotesFieldsTakeTheUsersNotesFont) {
    // Stored before the views are bound and loaded, as that is when the notes font is applied.
    NSUserDefaults::standardUserDefaults()->setObject(Value("Courier"), "userSelectedFont");
    auto noteView = addView<UITextView>(91, {{20, 200}, {500, 100}});
    bind(noteView, "addNote")->loadData();
    EXPECT_EQ(noteView->font(), UIFont::fontWithName("Courier", 17));

    auto noteField = addView<UITextField>(91, {{20, 200}, {500, 30}});
    bind(noteField, "addNote")->loadData();
    // A one-line field starts at 22 points and may shrink to 17 to fit its text, while the text
    // view above has 17 from the start.
    EXPECT_EQ(noteField->font(), UIFont::fontWithName("Courier", 22));
    EXPECT_EQ(noteField->minimumFontSize(), 17);

    auto login = addView<UITextField>(1, {{20, 50}, {300, 30}});
    // The font is kept from before loading, so the comparison holds whatever default a new text
    // field has.
    const auto font = login->font();
    bind(login, "Username")->loadData();
    EXPECT_EQ(login->font(), font);
}

TEST_F(CardFieldTest, TextViewsCanKeepTheirNibSampleText) {
    ASSERT_TRUE(item->setValueForFieldName(std::string("A note"), "addNote"));
    auto note = addView<UITextView>(91, {{20, 200}, {500, 100}});
    note->setText("Sample note");
    auto controller = bind(note, "addNote");
    // Has to come before loadData, which replaces the sample text with the item's note. Called
    // afterwards, it would remember "A note" instead.
    controller->rememberXIBDefaultValueForTextView();
    controller->loadData();
    EXPECT_EQ(note->text(), "A note");
    // Changes what the view shows, so a save after this call would take the sample text for the
    // note.
    controller->overwriteValueForTextViewWithRememberedDefaultValue();
    EXPECT_EQ(note->text(), "Sample note");
}

TEST_F(CardFieldTest, PreviewsShowPlaceholdersOfEmptyFields) {
    auto url = addView<UITextField>(3, {{20, 150}, {300, 30}});
    url->setPlaceholder(std::string("www.example.com"));
    auto controller = bind(url, "Url");
    controller->loadData();
    // For an empty field preview mode copies the placeholder into the text and makes the field
    // visible, where plain read mode would hide it.
    controller->setPreviewMode();
    EXPECT_EQ(url->text(), "www.example.com");
    EXPECT_EQ(url->alpha(), 1);
}

TEST_F(CardFieldTest, DumpDescribesTheFieldAndItsViews) {
    // Fractions in the frame show how the dump makes whole numbers: 20.7, 50.2 and 300.9 become
    // 20, 50 and 300. They are cut off, as rounding would give 21 and 301.
    auto login = addView<UITextField>(1, {{20.7, 50.2}, {300.9, 30}});
    login->setBorderStyle(UITextBorderStyle::Line);
    login->setPlaceholder(std::string("Login"));
    login->setFont(UIFont::fontWithName("Helvetica", 18));
    login->setTextAlignment(NSTextAlignment::Center);
    addLabel(100, {{20, 20}, {300, 20}}, "Username");
    auto controller = bind(login, "Username");
    controller->loadData();

    const auto dump = controller->dump();
    EXPECT_EQ(dump["fieldName"], Value("Username"));
    EXPECT_EQ(dump["tag"], Value(1));
    // The type is a separate entry from the field name, and the two differ in case: "UserName"
    // against "Username".
    EXPECT_EQ(dump["type"], Value("UserName"));
    // Parts that don't exist are left out of the dump and not written as empty. No label with tag
    // 1000 was added, so there is no help text, and a line-bordered field has no background entry
    // below.
    EXPECT_FALSE(dump.contains("helpText"));
    const auto& main = dump["mainView"];
    EXPECT_EQ(main["frame"], Value("{{20,50},{300,30}}"));
    EXPECT_EQ(main["text"], Value("jdoe"));
    EXPECT_EQ(main["placeHolder"], Value("Login"));
    EXPECT_EQ(main["font"]["fontName"], Value("Helvetica"));
    // Font sizes are dumped as strings with six decimals, so a reader has to compare text, not
    // numbers.
    EXPECT_EQ(main["font"]["fontSize"], Value("18.000000"));
    EXPECT_EQ(main["textAlignement"], Value("AlignmentCenter"));
    EXPECT_FALSE(main.contains("backgroundFieldType"));
    EXPECT_EQ(dump["associatedField"]["text"], Value("Username"));
    EXPECT_EQ(dump["associatedField"]["textAlignement"], Value("AlignmentNatural"));
}

// Saving goes from the view to the item and needs no load first. A text view's content loses its
// surrounding white space on the way: the two leading spaces and the trailing space and line break
// are gone, the spaces between the words stay.
TEST_F(CardFieldTest, SaveDataWritesTheViewsBack) {
    auto login = addView<UITextField>(1, {{20, 50}, {300, 30}});
    auto note = addView<UITextView>(91, {{20, 200}, {500, 100}});
    auto loginController = bind(login, "Username");
    auto noteController = bind(note, "addNote");
    login->setText("alice");
    note->setText("  remember the milk \n");
    loginController->saveData();
    noteController->saveData();
    EXPECT_EQ(item->getValueForFieldName("Username"), std::optional<std::string>("alice"));
    EXPECT_EQ(item->getValueForFieldName("addNote"), std::optional<std::string>("remember the milk"));
}

// View, field and item are all required. Leaving out one of them gives an empty pointer, so
// callers have to test the result before using it.
TEST_F(CardFieldTest, MissingPiecesGiveNoController) {
    auto login = addView<UITextField>(1, {{20, 50}, {300, 30}});
    EXPECT_FALSE(ItemFieldViewInteractionController::ItemFieldViewInteractionControllerBaseOn(nullptr, field("Username"), item));
    EXPECT_FALSE(ItemFieldViewInteractionController::ItemFieldViewInteractionControllerBaseOn(login, nullptr, item));
    EXPECT_FALSE(ItemFieldViewInteractionController::ItemFieldViewInteractionControllerBaseOn(login, field("Username"), nullptr));
}

// Each field is prepared for typing by its type: keyboard, capitals, secure
// entry, and the keyboard controller's bar above the keyboard.
TEST_F(CardFieldTest, KeyboardOfAFieldFollowsItsType) {
    struct Case {
        const char* fieldName;
        UIKeyboardType keyboard;
        UITextAutocapitalizationType capitals;
        bool secure;
    };
    const std::vector<Case> cases = {
        {"Username", UIKeyboardType::EmailAddress, UITextAutocapitalizationType::None, false},
        {"Password", UIKeyboardType::Default, UITextAutocapitalizationType::None, true},
        {"Url", UIKeyboardType::URL, UITextAutocapitalizationType::None, false},
    };
    // One bar serves all the fields in the loop; each field gets the bar's view as its accessory
    // and its controller keeps hold of the bar.
    auto bar = std::make_shared<KeyobardToolBar>();
    long tag = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldName);
        // Tags run 1, 2, 3 in the order of the cases, the same tags these fields have in the other
        // tests, and also space the views: y is 10, 20 and 30.
        const long viewTag = tag++;
        auto view = addView<UITextField>(viewTag, {{10, 10.0 * viewTag}, {200, 30}});
        auto controller = bind(view, c.fieldName);
        ASSERT_TRUE(controller);
        controller->defaultKeyboardValueWithKeyboardController(bar);
        EXPECT_EQ(view->keyboardType(), c.keyboard);
        EXPECT_EQ(view->autocapitalizationType(), c.capitals);
        EXPECT_EQ(view->isSecureTextEntry(), c.secure);
        EXPECT_EQ(view->inputAccessoryView(), bar->view());
        EXPECT_EQ(controller->keyboardToolBar(), bar);
    }
    // A note's text view gets the keyboard and bar too; a button is left alone.
    auto note = addView<UITextView>(91, {{10, 200}, {200, 60}});
    auto noteController = bind(note, "addNote");
    ASSERT_TRUE(noteController);
    // A null bar is accepted: keyboard type and capitals are still set by the field's type, and
    // the accessory view stays empty.
    noteController->defaultKeyboardValueWithKeyboardController(nullptr);
    EXPECT_EQ(note->keyboardType, UIKeyboardType::Default);
    EXPECT_EQ(note->autocapitalizationType, UITextAutocapitalizationType::Sentences);
    EXPECT_FALSE(note->inputAccessoryView());
}

}  // namespace
}  // namespace kestrin::test
