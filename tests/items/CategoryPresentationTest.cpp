/*
 * Checks what a category presents to the user: backgrounds, themes, icons, badges, descriptions
 * and the questions asked before a deletion. The setup writes known names into one record and adds
 * an empty and a locked category; the tests then change the record or the device profile and read
 * the outcome through a controller. The device profile, the recorded error reports and the
 * bundle's resource path are shared by all controllers, so tests that depend on them set or clear
 * them first.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "items/IconGlyphs.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_structure.h"
#include "tests/items/CategoryViewsFixture.h"
#include "tests/support/PaintedImage.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;
using Idiom = platform::DeviceProfile::Idiom;

class CategoryPresentationTest : public CategoryViewsTest {
protected:
    void SetUp() override {
        CategoryViewsTest::SetUp();
        // Reports collect in a static list, and the icon test expects exactly one, so earlier ones
        // have to go.
        ErrorManagement::clearRecordedReports();
        // The names are set on the record and not through the controller's setters, so the tests
        // begin with names as they would come out of the store.
        auto record = categoryIC("L-A")->cat();
        record->setBACKGROUND(std::string("Work_BK_Landscape_ItemsBg.png"));
        record->setIPHONE_BACKGROUND(std::string("iPhoneWork"));
        record->setICON(std::string("IconCategory_Work.png"));
        record->setHELP_TEXT(std::string(""));
        addCategory(*local(), "EMPTY", 3.0);
        addCategory(*local(), "LOCKED", 4.0, true);
        // These three items are hidden behind the lock in the badge, but the deletion question
        // still counts them.
        fillItems(*local(), "P-", "LOCKED", 3, 0);
        save(*local());
    }

    static std::string glyph(const char* name) { return IconGlyphs::stringForIconName(name); }
};

// What a list shows for a category and for each pseudo view, on a phone and on a tablet.
TEST_F(CategoryPresentationTest, AttributesPerViewAndDeviceProfile) {
    struct Case {
        std::string view;  // a category identifier or a pseudo view's
        Idiom idiom;
        std::string background, theme, themeIcon, pageControl, placeholder;
        bool darkText;
    };
    const std::string placeholderAll = "Search in \"All\" category";
    // Both L-A rows share background and theme; only the preview differs. The phone builds it from
    // its own background, "iPhoneWork" plus "Theme-preview.png", the tablet from the landscape
    // picture with "_SM" before the extension. The pseudo views follow the same pattern with the
    // default names.
    const std::vector<Case> cases = {
        {"L-A", Idiom::Phone, "Work_BK_Landscape_ItemsBg.jpg", "Work_BK", "iPhoneWorkTheme-preview.png",
         "PageControlDot", placeholderAll, false},
        {"L-A", Idiom::Pad, "Work_BK_Landscape_ItemsBg.jpg", "Work_BK", "Work_BK_Landscape_ItemsBg_SM.jpg",
         "PageControlDot", placeholderAll, false},
        {"ALLCARDS", Idiom::Phone, "Tarsell_BKN_Landscape_ItemsBg.jpg", "All_WT", "iPhoneTheme-preview.png",
         "PageControlAll", "Search", true},
        {"FAVORITECAT", Idiom::Pad, "Tarsell_BKN_Landscape_ItemsBg.jpg", "All_WT", "Home_BK_Landscape_ItemsBg_SM.jpg",
         "PageControlFavorites", "Search", true},
        {"ALLCAT", Idiom::Phone, "Tarsell_BKN_Landscape_ItemsBg.jpg", "All_WT", "iPhoneTheme-preview.png",
         "PageControlSearch", "Search", true},
        {"NOCATSELECTED", Idiom::Pad, "Tarsell_BKN_Landscape_ItemsBg.jpg", "All_WT", "Home_BK_Landscape_ItemsBg_SM.jpg",
         "", "Search", true},
        {"CONFLICTCAT", Idiom::Phone, "Tarsell_BKN_Landscape_ItemsBg.jpg", "All_WT", "iPhoneTheme-preview.png",
         "PageControlDot", "Search", true},
    };
    for (const auto& c : cases) {
        setIdiom(c.idiom);
        // L-A is not the name of a pseudo view and comes back as kCategory, which selects the
        // lookup by identifier; the other names give the kind of view to build.
        const int32_t kind = CIC::smartViewFromDescription(c.view);
        auto ic = kind == CIC::kCategory ? categoryIC(c.view) : view(kind);
        ASSERT_TRUE(ic) << c.view;
        const std::string where = c.view + (c.idiom == Idiom::Pad ? " tablet" : " phone");
        EXPECT_EQ(ic->backgroundName(), c.background) << where;
        // For pseudo views the theme column is not compared here, but it still feeds the resource
        // name check at the end of the loop.
        if (kind == CIC::kCategory) {
            EXPECT_EQ(ic->themeNameFromiPadCategoryName(), c.theme) << where;
        }
        // Without a record the default backgrounds name the previews.
        EXPECT_EQ(ic->getIconThemeIconName(), c.themeIcon) << where;
        EXPECT_EQ(ic->pageControllerImage(), c.pageControl) << where;
        EXPECT_EQ(ic->searchingPlaceholderText(), c.placeholder) << where;
        const auto text = ic->themeTextColor();
        // Both sides are truth values: a row with darkText false asks for any colour but black and
        // does not say which.
        EXPECT_EQ(text == platform::UIColor::blackColor(), c.darkText) << where;
        EXPECT_FALSE(ic->themeBackgroundNeedShadow());
        // Number 1 appends the portrait suffix to the theme name; number 0, used in a later test,
        // appends the landscape one.
        EXPECT_EQ(CIC::themeResourceNameForType(c.theme, 1), c.theme + "_Portrait_ItemsBg.jpg");
    }
    // Elements without the theme name, and numbers outside the table.
    EXPECT_EQ(CIC::themeResourceNameForType("Work_BK", 9), "BottomRight-Button.png");
    EXPECT_EQ(CIC::themeResourceNameForType("Work_BK", 11), std::nullopt);
    EXPECT_EQ(CIC::themeResourceNameForType("Work_BK", -1), std::nullopt);
}

// Every background shipped for categories is readable in the text colour its
// theme gives (the help text of an empty category, the item titles): the
// contrast of that colour with the picture's mean luminance is at least 3:1.
TEST_F(CategoryPresentationTest, TheThemeTextColourIsReadableOnEveryShippedBackground) {
    // Relative luminance of an sRGB colour with channels from 0 to 1. Each channel is made linear
    // before it is weighted, with a straight segment near black and a power curve above it. The
    // weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](double r, double g, double b) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const std::string suffix = "_Landscape_ItemsBg.jpg";
    auto record = categoryIC("L-A")->cat();
    size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(platform::NSBundle::mainBundle().resourcePath() / "images")) {
        const std::string name = entry.path().filename().string();
        // The length is tested first because the subtraction is unsigned and would wrap for a
        // short name. A name equal to the suffix is passed over as well, since it has no theme
        // part.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        SCOPED_TRACE(name);
        ++seen;
        // One record serves for every picture: its background is replaced in memory, and a new
        // controller reads the text colour from it.
        record->setBACKGROUND(name);
        const auto text = categoryIC("L-A")->themeTextColor();
        auto picture = platform::UIImage::imageNamed(name);
        ASSERT_TRUE(picture && picture->cgImage());
        const auto& pixels = *picture->cgImage();
        double sum = 0;
        size_t count = 0;
        // Samples every fourth pixel in both directions, about one in sixteen. The steps start at
        // 0, so a picture of any size above zero gives at least one sample and the division below
        // is defined.
        for (size_t y = 0; y < pixels.height(); y += 4)
            for (size_t x = 0; x < pixels.width(); x += 4, ++count) {
                const auto p = pixels.pixelAt(x, y);
                // Each pixel is converted before averaging. The curve is not linear, so the
                // luminance of an average colour would be a different number. Pixel channels are
                // bytes and need the division by 255; the text colour is used as it is.
                sum += luminance(p.red / 255.0, p.green / 255.0, p.blue / 255.0);
            }
        const double back = sum / static_cast<double>(count);
        const double front = luminance(text.red, text.green, text.blue);
        // The larger value goes on top, so the ratio is at least 1 whichever side is brighter.
        // White text reaches 3 up to a mean luminance of about 0.3 (1.05 / 0.35), black text from
        // about 0.1 (0.15 / 0.05).
        const double contrast = (std::max(back, front) + 0.05) / (std::min(back, front) + 0.05);
        EXPECT_GE(contrast, 3.0) << "text luminance " << front << " on " << back;
    }
    // Without this the test would pass when the folder holds no matching picture, having compared
    // nothing.
    EXPECT_GE(seen, 2u) << "the shipped backgrounds are found";
}

// A background change asks for a content refresh only on the device family that shows it.
TEST_F(CategoryPresentationTest, BackgroundChangeRefreshesContentOnlyWhereShown) {
    struct Case {
        Idiom idiom;
        bool tablet;  // which background is set
        bool contentRefresh;
    };
    // A refresh is expected in just the two rows where the background set belongs to the device in
    // use. A commit is needed in all four, since the stored name changes either way.
    const std::vector<Case> cases = {
        {Idiom::Pad, true, true}, {Idiom::Pad, false, false}, {Idiom::Phone, true, false}, {Idiom::Phone, false, true}};
    for (const auto& c : cases) {
        setIdiom(c.idiom);
        auto ic = categoryIC("L-A");
        if (c.tablet)
            ic->setBackgroundForiPad("Zen_BK_Landscape_ItemsBg.png");
        else
            ic->setBackgroundForiPhone("iPhoneZen");
        EXPECT_TRUE(ic->shouldCommitDataChange());
        EXPECT_EQ(ic->needContentRefresh(), c.contentRefresh) << c.tablet << " " << (c.idiom == Idiom::Pad);
        // Takes the change back, so the next case starts from the stored name and its setter again
        // has something to change.
        local()->moc()->rollback();
    }
    // The stored ".png" reads as ".jpg": setting the read name changes nothing.
    auto ic = categoryIC("L-A");
    ic->setBackgroundForiPad("Work_BK_Landscape_ItemsBg.jpg");
    EXPECT_FALSE(ic->shouldCommitDataChange());
    // The comparison is made with the name as read, which ends in ".jpg". The ".png" name
    // therefore counts as a change, although it is what the record holds.
    ic->setBackgroundForiPad("Work_BK_Landscape_ItemsBg.png");
    EXPECT_TRUE(ic->shouldCommitDataChange());
}

TEST_F(CategoryPresentationTest, StoredNamesThatLeaveTheirFolderReadAsTheDefault) {
    // The last name needs its explicit length of 7: built from the literal alone, the string would
    // end at the zero byte after the x.
    const std::vector<std::string> hostile = {
        "../../../etc/passwd", "/etc/passwd", "..", "", "a/b.png", "..\\x.png", std::string("x\0y.png", 7)};
    for (const auto& name : hostile) {
        auto ic = categoryIC("L-A");
        ic->cat()->setICON(name);
        ic->cat()->setBACKGROUND(name);
        ic->cat()->setIPHONE_BACKGROUND(name);
        // Each stored name falls back to its own default, and the names built from a background,
        // such as the theme and the small preview, follow it. The raw value must not turn up in
        // any of these answers.
        EXPECT_EQ(ic->iconName(), CIC::kDefaultIconName) << name;
        EXPECT_FALSE(ic->isIconFile()) << name;
        EXPECT_EQ(ic->backgroundForiPad(), "Home_BK_Landscape_ItemsBg.jpg") << name;
        EXPECT_EQ(ic->backgroundForiPhone(), "iPhone") << name;
        EXPECT_EQ(ic->themeNameFromiPadCategoryName(), CIC::kDefaultThemeName) << name;
        EXPECT_EQ(ic->getThemeIconiPad(), "Home_BK_Landscape_ItemsBg_SM.jpg") << name;
        EXPECT_EQ(CIC::themeResourceNameForType(name, 0), "All_WT_Landscape_ItemsBg.jpg") << name;
    }
    // Picture names of the user's: one plain component after "IMG_UUID".
    EXPECT_TRUE(CIC::isImageFile("IMG_UUID/0F9C-11@2x"));
    EXPECT_FALSE(CIC::isImageFile("IMG_UUID/.."));
    EXPECT_FALSE(CIC::isImageFile("IMG_UUID/../x"));
    // The prefix has to stand at the very start of the name; finding it further along is not
    // enough.
    EXPECT_FALSE(CIC::isImageFile("X/IMG_UUID/a"));
    EXPECT_FALSE(CIC::isImageFile("IconCategory_Work.png"));
}

TEST_F(CategoryPresentationTest, LongDescriptionsByKind) {
    auto category = categoryIC("L-A");
    EXPECT_EQ(category->longDescription(), "This is my custom category");
    // Setting the text that is already being read is no change, even when that text is the default
    // sentence.
    category->setLongDescription("This is my custom category");
    EXPECT_FALSE(category->shouldCommitDataChange());
    category->setLongDescription("Work things");
    EXPECT_TRUE(category->shouldCommitDataChange());
    EXPECT_EQ(category->longDescription(), "Work things");

    EXPECT_EQ(view(CIC::kAllCards)->longDescription(), "Here you can view all the items you have in Kestrin.");
    EXPECT_EQ(view(CIC::kNoCatSelected)->longDescription(), "No Category is selected.");
    EXPECT_EQ(view(CIC::kConflictCat)->longDescription(),
              "This view is showing you items belonging to an invalid category caused by an unresolved iCloud "
              "merge.\n Please move the cards to the proper category.");

    // Search views: with and without their category, and with one that is gone.
    struct Case {
        std::optional<std::string> limitedTo;
        std::string text;
    };
    // Without a category the closing clause is left out. With an identifier that no category has,
    // the clause stays and the name in it is empty, so a deleted category does not make the
    // description fail.
    const std::vector<Case> cases = {
        {std::nullopt, "This is a smart view for the search criteria: \"bank\""},
        {"L-A", "This is a smart view for the search criteria: \"bank\", in the category \"Category L-A\""},
        {"GONE", "This is a smart view for the search criteria: \"bank\", in the category \"\""},
    };
    for (const auto& c : cases) {
        auto record = addCategory(*local(), "SV", 9.0);
        record->setis_smartview(true);
        record->setsmartview_type(CIC::kSearchView);
        record->setsearch_text(std::string("bank"));
        record->setcatID_search(c.limitedTo);
        EXPECT_EQ(CIC::CategoryInteractionControllerWithCat(record)->longDescription(), c.text);
        // Each case adds a record under the same identifier, so the previous one has to be gone
        // first.
        local()->moc()->deleteObject(record);
    }
}

TEST_F(CategoryPresentationTest, BadgeAndDeleteQuestionsForEmptyProtectedAndFilledCategories) {
    struct Case {
        std::string category;
        std::string badge;
        std::optional<std::string> question;
    };
    // The lock replaces the count in the badge but not in the question, which still says 3 cards.
    // A category without items gets no question at all, which is nullopt and not an empty text.
    const std::vector<Case> cases = {
        {"EMPTY", "", std::nullopt},
        {"LOCKED", glyph(IconGlyphs::kIconLock),
         "Category LOCKED contains 3 cards.\nAre you sure you want to delete this category?"},
        {"L-A", "5", "Category L-A contains 5 cards.\nAre you sure you want to delete this category?"},
    };
    for (const auto& c : cases) {
        auto ic = categoryIC(c.category);
        ASSERT_TRUE(ic) << c.category;
        EXPECT_EQ(ic->categoryBadgeIconMoon(), c.badge) << c.category;
        EXPECT_EQ(ic->shouldDeleteCategory(), c.question) << c.category;
    }
    // One item: the singular text; a smart view: never a question.
    fillItems(*local(), "E-", "EMPTY", 1, 0);
    save(*local());
    EXPECT_EQ(categoryIC("EMPTY")->shouldDeleteCategory(),
              "Category EMPTY contains 1 card.\nAre you sure you want to delete this category?");
    // The all-cards view has items to show here and still answers nothing, so it is the kind of
    // view that decides and not the count.
    EXPECT_EQ(view(CIC::kAllCards)->shouldDeleteCategory(), std::nullopt);

    // A store shared across devices adds the cloud after a blank.
    local()->setShareAcrossMultipleDevice(true);
    EXPECT_EQ(categoryIC("L-A")->categoryBadgeIconMoon(), "5 " + glyph(IconGlyphs::kIconCloud));
    // EMPTY counts 1 here because the item added for the singular question is still in it.
    EXPECT_EQ(categoryIC("EMPTY")->categoryBadgeIconMoon(), "1 " + glyph(IconGlyphs::kIconCloud));
    local()->setShareAcrossMultipleDevice(false);
}

TEST_F(CategoryPresentationTest, ItemDeletionQuestions) {
    auto items = categoryIC("L-A")->itemICInCategory();
    // The plural texts need at least two items, and the single case takes the first of them.
    ASSERT_GE(items.size(), 2u);
    const std::vector<std::shared_ptr<ItemInterationController>> one = {items[0]};
    EXPECT_EQ(CIC::shouldDeleteTitleWarningForItemsIC(one), "Delete the card");
    EXPECT_EQ(CIC::shouldDeleteTitleWarningForItemsIC(items), "Delete the items");
    // The fixture's items have no readable title.
    EXPECT_EQ(CIC::shouldDeleteMessageWarningForItemsIC(one), "Are you sure you want to delete this item ?");
    // The number comes from the list that is passed in, so this expectation holds for however many
    // items the fixture provides.
    EXPECT_EQ(CIC::shouldDeleteMessageWarningForItemsIC(items),
              "Are you sure you want to delete " + std::to_string(items.size()) + " selected items?");
}

TEST_F(CategoryPresentationTest, PictureIconIsWrittenAtCommitAndRemovedOnlyByTheNextCommit) {
    auto ic = categoryIC("L-A");
    // The path is asked for once, before a picture has been set; the checks below watch this one
    // path to see the file come and go.
    const fs::path iconFile = *ic->iconURL();
    auto picture = paintedImage(90, 90, [](size_t, size_t) { return platform::CGPixel{200, 10, 10, 255}; });

    // Name and picture together: refused, nothing changes.
    ic->setIconWithNameOrImage(std::string("IconCategory_Home.png"), picture);
    // The refusal is not returned but recorded as a report. The ASSERT on the size protects the
    // access to the first entry.
    ASSERT_EQ(ErrorManagement::recordedReports().size(), 1u);
    EXPECT_EQ(ErrorManagement::recordedReports()[0].message, CIC::kIconNameAndImageMessage);
    EXPECT_FALSE(ic->shouldCommitDataChange());
    EXPECT_EQ(ic->iconName(), "IconCategory_Work.png");

    // Scale 2 comes last on purpose: its picture is the one left pending, and its width is checked
    // below as 42 * 2 = 84. The "@2x" ending belongs to scale 2 only, so the name at scale 3 must
    // not have it.
    for (double scale : {3.0, 2.0}) {
        platform::DeviceProfile profile;
        profile.scale = scale;
        platform::DeviceProfile::setCurrent(profile);
        ic->setIconWithNameOrImage(std::nullopt, picture);
        ASSERT_TRUE(ic->iconName());
        EXPECT_TRUE(ic->isIconFile()) << *ic->iconName();
        EXPECT_EQ(ic->iconName()->ends_with("@2x"), scale == 2.0) << *ic->iconName();
        EXPECT_TRUE(ic->iconImageNeedToBeSaved());
    }
    // The picture can be read back from the controller before any commit has written it to disk.
    auto stored = platform::UIImage::imageWithData(*ic->iconImage());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->cgImage()->width(), 84u) << "42 points at scale 2";
    ASSERT_TRUE(ic->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(fs::exists(iconFile));

    // Back to a built-in icon: the picture stays until the commit.
    ic->setIconWithNameOrImage(std::string("IconCategory_Home.png"), nullptr);
    EXPECT_EQ(ic->iconName(), "IconCategory_Home.png");
    // The new name cancels the pending save at once, while the file on disk is left for the commit
    // to remove. Until then the file still matches what was last committed.
    EXPECT_FALSE(ic->iconImageNeedToBeSaved());
    EXPECT_TRUE(fs::exists(iconFile));
    ASSERT_TRUE(ic->commitChangesWithChangeNotification(false));
    EXPECT_FALSE(fs::exists(iconFile));

    // The same name again marks nothing.
    auto again = categoryIC("L-A");
    again->setIconWithNameOrImage(std::string("IconCategory_Home.png"), nullptr);
    again->setIcon("IconCategory_Home.png");
    EXPECT_FALSE(again->shouldCommitDataChange());
}

TEST_F(CategoryPresentationTest, AvailableIconsAreTheBuiltInPngs) {
    // The identifier in the folder name keeps runs that happen at the same time from sharing
    // files.
    const fs::path resources = fs::temp_directory_path() / ("kestrin-icons-" + CryptoHelper::getUUID());
    fs::create_directories(resources / "images");
    // The files that must not be listed each break one rule: the "@2x" variant, the ".jpg"
    // extension and the name without the icon prefix. The upper-case ".PNG" does count and keeps
    // its spelling in the result.
    for (const char* name : {"IconCategory_Home.png", "IconCategory_Home@2x.png", "IconCategory_Work.PNG",
                             "IconCategory_Box.jpg", "Other.png"})
        std::ofstream(resources / "images" / name) << "x";
    std::ofstream(resources / "IconCategory_Root.png") << "x";
    // The resource path is shared by the whole process. It is changed for the one call and put
    // back before anything is checked.
    const fs::path previous = platform::NSBundle::mainBundle().resourcePath();
    platform::NSBundle::setResourcePath(resources);
    const auto icons = CIC::catIconAvailable();
    platform::NSBundle::setResourcePath(previous);
    fs::remove_all(resources);
    // The sequence is part of the expectation: the icon lying directly in the resource folder
    // comes before those from its images folder.
    EXPECT_EQ(icons,
              (std::vector<std::string>{"IconCategory_Root.png", "IconCategory_Home.png", "IconCategory_Work.PNG"}));
}

}  // namespace
}  // namespace kestrin::test
