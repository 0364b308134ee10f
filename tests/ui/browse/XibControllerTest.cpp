/*
 * Checks what XibController does to the view tree of a card: binding item fields to views,
 * translating static texts, scaling, masking values, and adding buttons for documents. Some tests
 * register a small nib, so the tag, frame and position of its views are known; others load the
 * shipped layouts. Where a small nib needs fields, the test sets the item first, then builds the
 * field controllers and only then loads values, as each step uses the one before. A card from
 * xibControllerWithItemIC comes with its fields already bound. The resource path is shared by the
 * whole process, so tests that switch it put it back at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "media/iOSMacImage.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "store/EncFileManagement.h"
#include "tests/ui/browse/XibControllerFixture.h"
#include "ui/common/KeyobardToolBar.h"

namespace kestrin::test {
namespace {

using namespace platform;

constexpr const char* kBullets4 = "\u2022\u2022\u2022\u2022";
// Counts characters, not bytes: one bullet takes three bytes in UTF-8.
std::string bullets(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "\u2022";
    return text;
}

// Flexible right and bottom margins keep a view's size and its distance to the top left corner
// when the parent changes.
constexpr UIViewAutoresizing kTopLeft = UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin;

// ---- Binding ----

TEST_F(XibControllerTest, FieldsBindByTagThenByLabelAndTheOthersAreLogged) {
    // The three ways a field can fare: tag 1 has its own view, field 2 has only a label tagged
    // -200 (minus one hundred times the field's tag), and field 3 has neither.
    registerNib("BindingCard", [](UIView& root) {
        addNibView<UIView>(root, -10, {{0, 0}, {540, 340}});
        addNibView<UITextField>(root, 1, {{20, 60}, {300, 30}});
        addNibLabel(root, -200, {{20, 120}, {300, 30}}, "Password");
        // The note lies in the note section: never bound, even with a view.
        addNibView<UITextView>(root, 91, {{20, 200}, {500, 100}});
    });
    auto item = loginItem();
    // A field the user added is not on the card.
    ASSERT_TRUE(item->setValueForFieldName(std::string("extra"), "custom_Extra"));
    auto card = XibController::initWithNibName("BindingCard");
    ASSERT_TRUE(card);
    card->setItemIC(item);
    // Needs the item set first, since the fields to bind come from it.
    card->initItemFieldViewControllers();

    const auto& controllers = card->itemFieldViewControllers();
    // Username and Password only; the added field and the one without a view get no controller.
    // The elements are indexed below, so a wrong size has to end the test here.
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_EQ(controllers[0]->fieldIC()->name(), std::optional<std::string>("Username"));
    EXPECT_EQ(controllers[0]->centralView(), card->view()->viewWithTag(1));
    EXPECT_EQ(controllers[1]->fieldIC()->name(), std::optional<std::string>("Password"));
    EXPECT_EQ(controllers[1]->mirrorLabel(), card->view()->viewWithTag(-200));
    // The nib has no view tagged 2, so the controller has to supply one to go with the label.
    EXPECT_EQ(controllers[1]->centralView()->tag(), 2);
    EXPECT_TRUE(logger->contains("No view found in template " + item->defaultTemplateTitle().value_or("") +
                                 " for tag=3"));
    // The note is passed over altogether, not reported as a field that lacks its view.
    EXPECT_FALSE(logger->contains("for tag=91"));

    // Rebuilt, not appended, on each call.
    card->initItemFieldViewControllers();
    // Appending would give four here.
    EXPECT_EQ(card->itemFieldViewControllers().size(), 2u);
}

TEST_F(XibControllerTest, TheFieldsOwnViewWinsOverItsLabelAndNestedViewsAreFound) {
    registerNib("NestedCard", [](UIView& root) {
        auto box = addNibView<UIView>(root, 0, {{10, 10}, {400, 300}});
        addNibView<UITextField>(*box, 2, {{10, 100}, {300, 30}});
        addNibLabel(root, -200, {{20, 120}, {300, 30}}, "Password");
        // A view of a kind that shows no value is no field view.
        addNibView<UIImageView>(root, 1, {{0, 0}, {10, 10}});
    });
    auto card = XibController::initWithNibName("NestedCard");
    ASSERT_TRUE(card);
    card->setItemIC(loginItem());
    card->initItemFieldViewControllers();
    // Only the password remains: the image view does not count as a view for field 1, so that tag
    // is logged as missing.
    ASSERT_EQ(card->itemFieldViewControllers().size(), 1u);
    EXPECT_TRUE(card->itemFieldViewControllers()[0]->isTypeTextField());
    // The frame tells which view was bound: the nested field starts at 10, 100, the label at 20,
    // 120.
    EXPECT_EQ(card->itemFieldViewControllers()[0]->centralView()->frame(), (CGRect{{10, 100}, {300, 30}}));
    EXPECT_TRUE(logger->contains("for tag=1"));
}

TEST_F(XibControllerTest, AMissingNibGivesNoController) {
    EXPECT_FALSE(XibController::initWithNibName("NoSuchCard"));
    EXPECT_FALSE(XibController::initWithNibNameForExport("NoSuchCard"));
    auto item = loginItem();
    // The item itself names the nib its card is loaded from, so an unknown name makes the whole
    // card fail.
    item->item()->setXIB_NAME(std::string("NoSuchCard"));
    EXPECT_FALSE(XibController::xibControllerWithItemIC(item, 26));
    EXPECT_FALSE(XibController::xibControllerWithItemIC(nullptr, 26));
}

// ---- Localisation ----

void buildTextsCard(UIView& root) {
    // Tests reach these views by position as well as by tag: the labels are 0 to 2, the fields 3
    // and 4, the text view 5 and the box 6. Further views belong at the end.
    addNibLabel(root, 0, {{10, 10}, {200, 20}}, "Card number");
    addNibLabel(root, 0, {{10, 40}, {200, 20}}, "");
    addNibLabel(root, 0, {{10, 70}, {200, 20}}, std::nullopt);
    auto field = addNibView<UITextField>(root, 1, {{10, 100}, {200, 20}});
    field->setPlaceholder(std::string("Name on card"));
    // The quotes make sure that the exported table escapes them.
    field->setText("John \"J\" Doe");
    auto onlyText = addNibView<UITextField>(root, 2, {{10, 130}, {200, 20}});
    onlyText->setText("1234");
    auto text = addNibView<UITextView>(root, 3, {{10, 160}, {200, 60}});
    text->setText("Notes here");
    // Only the direct subviews carry texts to translate.
    auto box = addNibView<UIView>(root, 0, {{300, 10}, {200, 200}});
    addNibLabel(*box, 0, {{0, 0}, {100, 20}}, "Nested");
}

TEST_F(XibControllerTest, TheStringsOfATemplateAreListedInTheOrderMet) {
    registerNib("TextsCard", buildTextsCard);
    auto card = XibController::initWithNibNameForExport("TextsCard");
    ASSERT_TRUE(card);
    // Each key is the identifier, a kind and the English text: L for a label, TP for a
    // placeholder, TT for a text field's text, TV for a text view. A field with both gives two
    // lines, placeholder first. The empty label, the label without text and the nested one give
    // none.
    EXPECT_EQ(card->extractXibStringWithIdentifier("TextsCard"),
              "\"TextsCard-L-Card number\" = \"Card number\";\n"
              "\"TextsCard-TP-Name on card\" = \"Name on card\";\n"
              "\"TextsCard-TT-John \\\"J\\\" Doe\" = \"John \\\"J\\\" Doe\";\n"
              "\"TextsCard-TT-1234\" = \"1234\";\n"
              "\"TextsCard-TV-Notes here\" = \"Notes here\";\n");
    EXPECT_EQ(XibController::localizationKey("Login", "L", "Username"), "Login-L-Username");
    // The identifier is more than a prefix for the keys: with a name that no nib has, the same
    // card yields nothing.
    EXPECT_EQ(card->extractXibStringWithIdentifier("NoSuchCard"), "");
}

TEST_F(XibControllerTest, TextsWithoutTranslationKeepTheirEnglishText) {
    registerNib("TextsCard", buildTextsCard);
    auto card = XibController::initWithNibName("TextsCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->fileType(), 26);
    auto label = std::dynamic_pointer_cast<UILabel>(card->view()->subviews()[0]);
    // A failed lookup returns the key itself, so using its result unchecked would show
    // "TextsCard-L-Card number" here.
    EXPECT_EQ(label->text(), std::optional<std::string>("Card number"));
    auto field = viewOf<UITextField>(*card, 1);
    EXPECT_EQ(field->placeholder(), std::optional<std::string>("Name on card"));
    EXPECT_EQ(field->text(), "John \"J\" Doe");
    EXPECT_EQ(viewOf<UITextView>(*card, 3)->text(), "Notes here");
}

TEST_F(XibControllerTest, TranslationsReplaceTheStaticTextsOfDirectSubviews) {
    registerNib("TextsCard", buildTextsCard);
    // Kept so that the shipped resources can be put back after each load.
    const auto original = NSBundle::mainBundle().resourcePath();
    const auto folder = root() / "translated-resources";
    std::filesystem::create_directories(folder);
    // The last two entries are decoys: they would show up if nested labels or empty texts were
    // looked up. The text with quotes has no entry, so it has to stay English.
    const std::string table =
        "\"TextsCard-L-Card number\" = \"Num\u00e9ro de carte\";\n"
        "\"TextsCard-TP-Name on card\" = \"Titulaire\";\n"
        "\"TextsCard-TT-1234\" = \"5678\";\n"
        "\"TextsCard-TV-Notes here\" = \"Remarques\";\n"
        "\"TextsCard-L-Nested\" = \"Imbriqu\u00e9\";\n"
        "\"TextsCard-L-\" = \"Empty\";\n";
    ASSERT_TRUE(NSFileManager::writeAtomically(folder / "Localizable.strings", Bytes(table.begin(), table.end()),
                                               NSFileManager::Protection::None));
    NSBundle::setResourcePath(folder);
    auto card = XibController::initWithNibName("TextsCard");
    // Restored before the assertion, because a failing ASSERT leaves the test at once and later
    // tests would go on reading this folder. The texts are translated during loading, so the path
    // is no longer needed.
    NSBundle::setResourcePath(original);
    ASSERT_TRUE(card);

    const auto& views = card->view()->subviews();
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(views[0])->text(), std::optional<std::string>("Num\u00e9ro de carte"));
    // Empty and missing texts are left alone.
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(views[1])->text(), std::optional<std::string>(""));
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(views[2])->text(), std::nullopt);
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->placeholder(), std::optional<std::string>("Titulaire"));
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->text(), "John \"J\" Doe");
    EXPECT_EQ(viewOf<UITextField>(*card, 2)->text(), "5678");
    EXPECT_EQ(viewOf<UITextView>(*card, 3)->text(), "Remarques");
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(views[6]->subviews()[0])->text(), std::optional<std::string>("Nested"));

    // A nib read for its structure keeps its English texts.
    NSBundle::setResourcePath(folder);
    // The translated folder is active during this load too. The export builds its keys from the
    // English texts, so these must survive.
    auto exported = XibController::initWithNibNameForExport("TextsCard");
    NSBundle::setResourcePath(original);
    ASSERT_TRUE(exported);
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(exported->view()->subviews()[0])->text(),
              std::optional<std::string>("Card number"));
}

TEST_F(XibControllerTest, TheStringTableHoldsTheTextsOfEveryShippedTemplate) {
    const auto layouts = NSBundle::mainBundle().resourcePath() / "layouts";
    ASSERT_TRUE(std::filesystem::is_directory(layouts));
    // Guards against passing with nothing compared, for instance when the folder holds no layouts.
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(layouts)) {
        if (entry.path().extension() != ".json") continue;
        const auto name = entry.path().stem().string();
        auto card = XibController::initWithNibNameForExport(name);
        ASSERT_TRUE(card) << name;
        // Reading line by line relies on a line break within a text being exported as a backslash
        // and n, so that one entry stays on one line.
        std::istringstream lines(card->extractXibStringWithIdentifier(name));
        for (std::string line; std::getline(lines, line);) {
            // The exported line escapes its texts as the string table does.
            std::string key;
            // Takes what lies between the opening quote and the separator. For "A-L-B" = "B"; the
            // separator is found at index 6, so five characters from index 1 give A-L-B. Quotes
            // inside a text are escaped and cannot be taken for the separator.
            const auto escaped = line.substr(1, line.find("\" = \"") - 1);
            for (size_t i = 0; i < escaped.size(); ++i) {
                // The character after a backslash is taken as it is, except n, which becomes a
                // line break. A backslash at the very end has no partner and is kept.
                if (escaped[i] == '\\' && i + 1 < escaped.size()) {
                    ++i;
                    key += escaped[i] == 'n' ? '\n' : escaped[i];
                } else {
                    key += escaped[i];
                }
            }
            // A lookup without an entry returns its key, so a different result proves that the
            // entry exists.
            EXPECT_NE(NSLocalizedString(key), key) << "missing in Localizable.strings: " << line;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// ---- Scaling ----

void buildScalingCard(UIView& root) {
    auto label = addNibLabel(root, 100, {{100, 50}, {200, 20}}, "Caption");
    label->setFont(UIFont::fontWithName("Helvetica", 20));
    // The two ways of scaling differ here: scaling to a document type leaves the shadow alone,
    // scaling to a rectangle multiplies it.
    label->shadowOffset = {2, 4};
    auto field = addNibView<UITextField>(root, 1, {{100, 80}, {300, 40}});
    field->setFont(UIFont::fontWithName("Helvetica", 30));
    field->setMinimumFontSize(10);
    auto text = addNibView<UITextView>(root, 2, {{10, 150}, {500, 100}});
    text->setFont(UIFont::fontWithName("Helvetica", 16));
    auto box = addNibView<UIView>(root, 0, {{400, 10}, {100, 100}});
    // A view one level deeper, to tell steps that stop at the direct subviews from those that walk
    // the whole tree.
    addNibView<UIView>(*box, 0, {{10, 10}, {50, 50}});
}

TEST_F(XibControllerTest, ScalingAtRatioOneLeavesTheTemplateAsItIs) {
    registerNib("ScalingCard", buildScalingCard);
    auto card = XibController::initWithNibName("ScalingCard");
    ASSERT_TRUE(card);
    const auto before = card->view()->subviews();
    std::vector<CGRect> frames;
    for (const auto& view : before) frames.push_back(view->frame());

    // The same size as the nib's root, so the ratio is exactly 1.
    card->resizeXIBToRect({{0, 0}, {540, 340}});
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->frame(), frames[i]) << i;
    EXPECT_EQ(viewOf<UILabel>(*card, 100)->font().pointSize, 20);
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->font().pointSize, 30);
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->minimumFontSize(), 10);
    EXPECT_EQ(viewOf<UILabel>(*card, 100)->shadowOffset, (CGSize{2, 4}));
}

TEST_F(XibControllerTest, ACardSizeWithoutExpectedSizeLeavesTheTemplateButIsRecorded) {
    registerNib("ScalingCard", buildScalingCard);
    auto card = XibController::initWithNibName("ScalingCard");
    ASSERT_TRUE(card);
    // States what the test rests on: a ratio of 0 means there is no expected size. Multiplying by
    // it would shrink every frame to nothing.
    ASSERT_EQ(EncFileManagement::expectedRatioForDocType(23), 0);
    card->resizeXIBToDocType(23);
    EXPECT_EQ(card->fileType(), 23);
    EXPECT_EQ(card->view()->frame(), (CGRect{{0, 0}, {540, 340}}));
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->frame(), (CGRect{{100, 80}, {300, 40}}));
    // Scaling sets a top left mask on the views, so an untouched mask shows that this step did not
    // run at all.
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->autoresizingMask(), UIViewAutoresizingNone);
}

TEST_F(XibControllerTest, ScalingToACardSizeMultipliesFramesAndFonts) {
    registerNib("ScalingCard", buildScalingCard);
    auto card = XibController::initWithNibName("ScalingCard");
    ASSERT_TRUE(card);
    const double r = EncFileManagement::expectedRatioForDocType(26);
    ASSERT_GT(r, 0);
    // At a ratio of 1 the checks below would also hold for a card that was never scaled.
    ASSERT_NE(r, 1.0);
    card->resizeXIBToDocType(26);

    EXPECT_EQ(card->fileType(), 26);
    // The root takes the expected size itself, while its direct subviews are multiplied by the
    // ratio.
    EXPECT_EQ(card->view()->frame(), (CGRect{{0, 0}, EncFileManagement::expectedSizeForDocType(26)}));
    auto label = viewOf<UILabel>(*card, 100);
    EXPECT_EQ(label->frame(), (CGRect{{100 * r, 50 * r}, {200 * r, 20 * r}}));
    EXPECT_DOUBLE_EQ(label->font().pointSize, 20 * r);
    EXPECT_EQ(label->font().fontName, "Helvetica");
    // The lower limit for shrinking text follows the ratio: at r = 0.8 it would be 0.4.
    EXPECT_DOUBLE_EQ(label->minimumScaleFactor(), r * 0.5);
    EXPECT_EQ(label->shadowOffset, (CGSize{2, 4}));
    EXPECT_EQ(label->autoresizingMask(), kTopLeft);
    auto field = viewOf<UITextField>(*card, 1);
    EXPECT_EQ(field->frame(), (CGRect{{100 * r, 80 * r}, {300 * r, 40 * r}}));
    EXPECT_DOUBLE_EQ(field->font().pointSize, 30 * r);
    EXPECT_DOUBLE_EQ(field->minimumFontSize(), 10 * r);
    EXPECT_DOUBLE_EQ(viewOf<UITextView>(*card, 2)->font().pointSize, 16 * r);
    // Views below the direct subviews keep their frames.
    auto box = card->view()->subviews()[3];
    EXPECT_EQ(box->frame(), (CGRect{{400 * r, 10 * r}, {100 * r, 100 * r}}));
    EXPECT_EQ(box->subviews()[0]->frame(), (CGRect{{10, 10}, {50, 50}}));
}

TEST_F(XibControllerTest, ScalingToARectangleAlsoScalesShadows) {
    registerNib("ScalingCard", buildScalingCard);
    auto card = XibController::initWithNibName("ScalingCard");
    ASSERT_TRUE(card);
    // Half of 540 x 340 in both directions, so the ratio is 0.5: the label's 100, 50, 200, 20
    // become 50, 25, 100, 10, and its font goes from 20 to 10.
    card->resizeXIBToRect({{0, 0}, {270, 170}});
    EXPECT_EQ(card->view()->frame(), (CGRect{{0, 0}, {270, 170}}));
    auto label = viewOf<UILabel>(*card, 100);
    EXPECT_EQ(label->frame(), (CGRect{{50, 25}, {100, 10}}));
    EXPECT_EQ(label->shadowOffset, (CGSize{1, 2}));
    EXPECT_EQ(label->font().pointSize, 10);
}

TEST_F(XibControllerTest, RemovingAutoresizingReachesEveryView) {
    registerNib("ScalingCard", buildScalingCard);
    auto card = XibController::initWithNibName("ScalingCard");
    ASSERT_TRUE(card);
    // Gives the root a mask of its own first, so the check shows that the old flags are replaced,
    // not merely added to.
    card->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    XibController::removeAutoresizingMaskForView(card->view());
    EXPECT_EQ(card->view()->autoresizingMask(), kTopLeft);
    EXPECT_EQ(card->view()->subviews()[3]->subviews()[0]->autoresizingMask(), kTopLeft);
}

TEST_F(XibControllerTest, ManualResizingScalesTheWholeTreeInWholePoints) {
    registerNib("ManualCard", [](UIView& root) {
        // Odd numbers make the truncation visible: at ratio 0.5, 101 becomes 50.5 and then 50, 51
        // becomes 25, and 301 becomes 150.
        auto box = addNibView<UIView>(root, 0, {{101, 51}, {301, 201}});
        auto field = addNibView<UITextField>(*box, 1, {{11, 21}, {201, 41}});
        field->setFont(UIFont::fontWithName("Helvetica", 25));
        field->setMinimumFontSize(10);
        field->setBorderStyle(UITextBorderStyle::RoundedRect);
        auto label = addNibLabel(*box, 100, {{11, 101}, {201, 21}}, "Caption");
        label->setFont(UIFont::fontWithName("Helvetica", 15));
        auto text = addNibView<UITextView>(root, 2, {{0, 260}, {540, 80}});
        text->setContentInset({5, 5, 5, 5});
    });
    auto card = XibController::initWithNibName("ManualCard");
    ASSERT_TRUE(card);
    card->manualResizeOfView(card->view(), {{0, 0}, {270, 170}});

    // Views are looked up after resizing, so the checks hold whether they were changed in place or
    // replaced.
    auto box = card->view()->subviews()[0];
    EXPECT_EQ(box->frame(), (CGRect{{50, 25}, {150, 100}}));
    auto field = viewOf<UITextField>(*card, 1);
    // Box ratio: 150 / 301 for the views inside it.
    const double inner = 150.0 / 301.0;
    // With a ratio of about 0.4983 this is 5, 10, 100, 20. The ratio comes from the box's
    // truncated width, so rounding at one level carries on into the next.
    EXPECT_EQ(field->frame(), (CGRect{{std::trunc(11 * inner), std::trunc(21 * inner)},
                                      {std::trunc(201 * inner), std::trunc(41 * inner)}}));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->borderStyle(), UITextBorderStyle::RoundedRect);
    EXPECT_EQ(field->font().pointSize, std::trunc(25 * inner));
    // The only value here that shows which ratio was used, as it is not truncated: about 4.983,
    // where the root's 0.5 would give 5. The frames and fonts come out the same either way.
    EXPECT_DOUBLE_EQ(field->minimumFontSize(), 10 * inner);
    auto label = viewOf<UILabel>(*card, 100);
    EXPECT_EQ(label->font().pointSize, std::trunc(15 * inner));
    // Stays at one half here, whereas resizeXIBToDocType multiplies it by the ratio.
    EXPECT_EQ(label->minimumScaleFactor(), 0.5);
    // The inset of 5 is cleared, not scaled to 2.5.
    EXPECT_EQ(viewOf<UITextView>(*card, 2)->contentInset(), UIEdgeInsetsZero);
}

// ---- Masking ----

TEST_F(XibControllerTest, MaskingShowsOneBulletPerCharacterAndKeepsReadableTexts) {
    registerNib("MaskCard", [](UIView& root) {
        addNibLabel(root, 0, {{10, 10}, {200, 20}}, "Deco");
        // Labels tagged 100 and 150 name things and stay readable, while 99, just below, is
        // masked, as are the untagged label and the one with a negative tag.
        addNibLabel(root, 150, {{10, 40}, {200, 20}}, "Web Login");
        addNibLabel(root, 100, {{10, 70}, {200, 20}}, "Username");
        // Four characters but five bytes in UTF-8, so counting bytes would give one bullet too
        // many.
        addNibLabel(root, 99, {{10, 100}, {200, 20}}, "ab\u00e9d");
        addNibLabel(root, -300, {{10, 130}, {200, 20}}, "Site");
        addNibLabel(root, 0, {{10, 160}, {200, 20}}, "");
        addNibView<UITextField>(root, 1, {{10, 190}, {200, 20}});
        addNibView<UITextField>(root, 2, {{10, 220}, {200, 20}});
        addNibView<UITextView>(root, 5, {{10, 250}, {200, 60}})->setText("secret note");
    });
    auto item = loginItem("abcd", "pass");
    auto card = XibController::initWithNibName("MaskCard");
    ASSERT_TRUE(card);
    card->setItemIC(item);
    card->initItemFieldViewControllers();
    card->loadDataIntoGUI();
    // Makes sure a real value was on show before it is masked.
    ASSERT_EQ(viewOf<UITextField>(*card, 1)->text(), "abcd");

    card->ofuscateData();
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->text(), kBullets4);
    EXPECT_EQ(viewOf<UITextField>(*card, 2)->text(), kBullets4);
    EXPECT_EQ(viewOf<UILabel>(*card, 99)->text(), std::optional<std::string>(kBullets4));
    EXPECT_EQ(viewOf<UILabel>(*card, -300)->text(), std::optional<std::string>(kBullets4));
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(card->view()->subviews()[0])->text(),
              std::optional<std::string>(kBullets4));
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(card->view()->subviews()[5])->text(), std::optional<std::string>(""));
    EXPECT_EQ(viewOf<UILabel>(*card, 150)->text(), std::optional<std::string>("Web Login"));
    EXPECT_EQ(viewOf<UILabel>(*card, 100)->text(), std::optional<std::string>("Username"));
    // A text view holds values too (notes): masked as well.
    EXPECT_EQ(viewOf<UITextView>(*card, 5)->text(), bullets(11));
}

TEST_F(XibControllerTest, MaskingReachesFieldViewsPlacedDeeper) {
    registerNib("DeepCard", [](UIView& root) {
        // The field lies inside a box, so masking only the card's direct subviews would leave its
        // value readable.
        auto box = addNibView<UIView>(root, 0, {{10, 10}, {400, 300}});
        addNibView<UITextField>(*box, 1, {{10, 10}, {300, 30}});
    });
    auto card = XibController::initWithNibName("DeepCard");
    ASSERT_TRUE(card);
    card->setItemIC(loginItem("abcd"));
    card->initItemFieldViewControllers();
    card->loadDataIntoGUI();
    card->ofuscateData();
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->text(), kBullets4);
}

// ---- Action buttons and modes (shipped login layout) ----

TEST_F(XibControllerTest, DocumentItemsGetTheirOpenAndFlipButtons) {
    struct Case {
        std::string fileName;
        int docType;
        bool visibleOpenButton;
        bool flipButton;
    };
    const Case cases[] = {
        {"scan.jpg", 3, false, false},
        {"scanDoubleFace.jpg", 4, false, true},
        {"contract.pdf", 5, true, false},
    };
    for (const auto& c : cases) {
        auto item = documentItem(c.fileName);
        // The buttons depend on the document type, which comes from the file name, so a wrong type
        // should fail here and not as a missing button.
        ASSERT_EQ(item->docType(), c.docType) << c.fileName;
        auto card = XibController::xibControllerWithItemIC(item, 26);
        ASSERT_TRUE(card) << c.fileName;
        const auto bounds = card->view()->bounds();
        auto open = card->actionOpenFileButton();
        ASSERT_TRUE(open) << c.fileName;
        EXPECT_EQ(open->superview(), card->view());
        EXPECT_TRUE(open->isExclusiveTouch());
        // Holds for both forms of the button: the one with an image takes the image's size, the
        // one without covers the whole card.
        EXPECT_EQ(open->center(), (CGPoint{bounds.size.width / 2, bounds.size.height / 2})) << c.fileName;
        if (c.visibleOpenButton) {
            auto image = iOSMacImage::imageNamed(XibController::kOpenDocButtonImage);
            ASSERT_TRUE(image);
            EXPECT_EQ(open->imageForState(UIControlStateNormal), image);
            EXPECT_EQ(open->frame().size, image->size());
        } else {
            EXPECT_FALSE(open->imageForState(UIControlStateNormal)) << c.fileName;
            EXPECT_EQ(open->frame(), bounds) << c.fileName;
        }
        if (c.flipButton) {
            auto flip = card->flipButton();
            ASSERT_TRUE(flip);
            // A square a quarter of the card's width, flush with the right and bottom edges. On a
            // 400 x 250 card it would be 100 wide and start at 300, 150.
            const double side = bounds.size.width / 4;
            EXPECT_EQ(flip->frame(), (CGRect{{bounds.size.width - side, bounds.size.height - side}, {side, side}}));
            // Flexible left and top margins keep it in the bottom right corner, and the flexible
            // size lets it grow with the card.
            EXPECT_EQ(flip->autoresizingMask(), UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                                    UIViewAutoresizingFlexibleTopMargin |
                                                    UIViewAutoresizingFlexibleHeight);
            EXPECT_FALSE(flip->imageForState(UIControlStateNormal));
        } else {
            EXPECT_FALSE(card->flipButton()) << c.fileName;
        }
    }
    // An item without a document gets neither button.
    auto standard = XibController::xibControllerWithItemIC(loginItem(), 26);
    ASSERT_TRUE(standard);
    EXPECT_FALSE(standard->actionOpenFileButton());
    EXPECT_FALSE(standard->flipButton());
}

TEST_F(XibControllerTest, TheOpenButtonAsksForTheFullScreenAndTheFlipButtonTurnsTheCard) {
    int opened = 0;
    auto observer = NSNotificationCenter::defaultCenter().addObserverForName(
        XibController::kOpenFullScreenNotification, nullptr, [&](const NSNotification&) { ++opened; });
    auto item = documentItem("scanDoubleFace.jpg");
    auto card = XibController::xibControllerWithItemIC(item, 26);
    ASSERT_TRUE(card);
    // Sends the event a finger would cause, so the button's wiring is tested along with its
    // action. The notification is delivered before the call returns, so the count can be read at
    // once.
    card->actionOpenFileButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(opened, 1);

    ASSERT_TRUE(item->isFrontCardSide());
    card->flipButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The side is stored in the item, not in the card, and each tap switches it to the other one.
    EXPECT_EQ(item->cardSide(), XibController::kBackSide);
    card->flipButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(item->cardSide(), XibController::kFrontSide);
}

TEST_F(XibControllerTest, EditModeHidesTheOpenButtonAndTheFlipMark) {
    auto card = XibController::xibControllerWithItemIC(documentItem("contract.pdf"), 26);
    ASSERT_TRUE(card);
    // A background card with its flip mark, as a two-sided scan shows.
    auto background = CardView::cardViewWithRowImage(nullptr, 4, 26, false);
    card->setBackground(background);
    background->setFlipImage(true);
    ASSERT_TRUE(background->flipImageView());
    EXPECT_EQ(background->superview(), card->view()->viewWithTag(XibController::kBackgroundHostTag));

    card->setEditMode(false, false);
    // Leaving edit mode does not bring the button back by itself; setActionButtonVisible does
    // that.
    EXPECT_EQ(card->actionOpenFileButton()->alpha(), 0);
    card->setActionButtonVisible(true, false);
    EXPECT_EQ(card->actionOpenFileButton()->alpha(), 1);
    EXPECT_EQ(background->flipImageView()->alpha(), 1);

    card->setEditMode(true, false);
    EXPECT_TRUE(card->editMode());
    EXPECT_EQ(card->actionOpenFileButton()->alpha(), 0);
    EXPECT_EQ(background->flipImageView()->alpha(), 0);
    card->setActionButtonVisible(true, true);
    // Edit mode wins over a request to show the open button, but the flip mark does come back.
    EXPECT_EQ(card->actionOpenFileButton()->alpha(), 0);
    EXPECT_EQ(background->flipImageView()->alpha(), 1);
}

TEST_F(XibControllerTest, TheLoginCardShowsItsValuesAndCanHideItsPassword) {
    auto item = loginItem();
    auto card = XibController::xibControllerWithItemIC(item, 26);
    ASSERT_TRUE(card);
    card->setEditMode(false, false);
    EXPECT_EQ(card->view()->frame().size, EncFileManagement::expectedSizeForDocType(26));
    EXPECT_TRUE(card->view()->clipsToBounds());
    ASSERT_EQ(card->itemFieldViewControllers().size(), 3u);
    EXPECT_EQ(viewOf<UITextField>(*card, 1)->text(), "jdoe");
    EXPECT_TRUE(viewOf<UITextField>(*card, 2)->isSecureTextEntry());
    // Each of the three fields takes part in the order in which the keyboard focus moves.
    EXPECT_EQ(card->orderedListOfResponder().size(), 3u);
    ASSERT_TRUE(card->backgroundCardView());
    EXPECT_EQ(card->backgroundCardView()->superview(), card->view()->viewWithTag(XibController::kBackgroundHostTag));
    // The frame is measured in the host view, so matching the host's bounds means filling it
    // completely.
    EXPECT_EQ(card->backgroundCardView()->frame(), card->view()->viewWithTag(XibController::kBackgroundHostTag)->bounds());

    card->hidePasswordField();
    EXPECT_TRUE(viewOf<UITextField>(*card, 2)->isHidden());
    // The caption of field 2 is tagged 200 and has to go along with the field, or it would stand
    // there without a value.
    EXPECT_TRUE(viewOf<UILabel>(*card, 200)->isHidden());
    EXPECT_FALSE(viewOf<UITextField>(*card, 1)->isHidden());
}

// The keyboard toolbar handed to a card goes to every field: each keeps it and
// shows its bar above the keyboard, the password with secure entry; none
// handed takes the bar away again.
TEST_F(XibControllerTest, EveryFieldOfACardKeepsTheKeyboardToolbar) {
    auto card = XibController::xibControllerWithItemIC(loginItem(), 26);
    ASSERT_TRUE(card);
    auto toolbar = std::make_shared<KeyobardToolBar>();
    card->defaultKeyboardValueWithKeyboardController(toolbar);
    ASSERT_EQ(card->itemFieldViewControllers().size(), 3u);
    for (const auto& field : card->itemFieldViewControllers()) {
        EXPECT_EQ(field->keyboardToolBar(), toolbar);
        auto text = field->centralTextField();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->inputAccessoryView(), toolbar->view());
    }
    // Attaching the toolbar must not undo the hidden entry of the password.
    EXPECT_TRUE(viewOf<UITextField>(*card, 2)->isSecureTextEntry());
    card->defaultKeyboardValueWithKeyboardController(nullptr);
    for (const auto& field : card->itemFieldViewControllers()) {
        EXPECT_FALSE(field->keyboardToolBar());
        EXPECT_FALSE(field->centralTextField()->inputAccessoryView());
    }
}

TEST_F(XibControllerTest, CapturesDropTheMarksAndTakeTheExtendedStyle) {
    auto item = loginItem();
    // Set before the card is made, so that its background is built with the favourite mark.
    item->setFavorite(true);
    auto card = XibController::xibControllerWithItemIC(item, 26);
    ASSERT_TRUE(card);
    auto background = card->backgroundCardView();
    ASSERT_TRUE(background && background->favoriteView());
    EXPECT_FALSE(background->favoriteView()->isHidden());
    card->prepareForCapture(true);
    EXPECT_TRUE(background->favoriteView()->isHidden());
    EXPECT_TRUE(background->ignoreStyle());
    // The second call undoes the first, so a card still on screen gets its mark and style back
    // after a capture.
    card->prepareForCapture(false);
    EXPECT_FALSE(background->favoriteView()->isHidden());
    EXPECT_FALSE(background->ignoreStyle());
}

TEST_F(XibControllerTest, TheStructureOfATemplateListsItsFieldViews) {
    auto card = XibController::initWithNibNameForExport("Login");
    ASSERT_TRUE(card);
    card->setOptimizedForLowResolution(true);
    // The template stands in for an item here: the structure describes views and fields and needs
    // no stored values.
    card->initDataContentWithItemIC(templateIC(kWebLoginTemplate));
    const auto structure = card->xibStructure();
    ASSERT_TRUE(structure.array());
    ASSERT_EQ(structure.array()->size(), 3u);
    const char* names[] = {"Username", "Password", "Url"};
    for (size_t i = 0; i < 3; ++i) {
        const auto& entry = (*structure.array())[i];
        EXPECT_EQ(entry["fieldName"], Value(names[i]));
        // Entries follow the field tags, so index 0 is field 1.
        EXPECT_EQ(entry["tag"], Value(static_cast<int>(i + 1)));
        EXPECT_TRUE(entry["mainView"].contains("frame"));
        EXPECT_TRUE(entry.contains("associatedField"));
    }
    EXPECT_EQ((*structure.array())[1]["type"], Value("Password"));
}

}  // namespace
}  // namespace kestrin::test
