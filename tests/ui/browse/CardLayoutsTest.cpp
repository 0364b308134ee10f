/*
 * Checks that the seeded templates, their card layouts and the pictures the cards use agree with
 * one another. The seed files are the reference: seedTemplates reads them into records, and the
 * first two tests instantiate the layout each record names and examine its views. Tags join the
 * two sides: a field's ORDER is the tag of its view, minus a hundred times that order marks a
 * label standing for it, and static texts have tags from 100 up. The last test skips the layouts
 * and checks the image resources directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/NibLayout.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using namespace platform;
using json = nlohmann::json;

// The seeded templates as their readable seed files describe them.
struct SeedTemplate {
    std::string type;
    std::string xibName;
    std::vector<long> cardTags;  // fields drawn on the card
};

// With exceptions turned off, malformed or unreadable input gives a discarded value instead of
// throwing. contains() is false on such a value, which is how the background test stops early.
json readJSON(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// The directory is read in no particular order, so callers must not rely on the position of a
// template in the result.
std::vector<SeedTemplate> seedTemplates() {
    std::vector<SeedTemplate> templates;
    const auto folder = NSBundle::mainBundle().resourcePath() / "seed" / "types";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        const auto type = readJSON(entry.path());
        SeedTemplate t{type.value("NAME", ""), type.value("XIB_NAME", ""), {}};
        for (const auto& section : type["sections"])
            for (const auto& field : section["fields"]) {
                // Fields above 90 (notes, address, web) are not on the card.
                const long order = field.value("ORDER", 0L);
                // The limit is inclusive: order 90 is kept and 91 dropped. The loop over tags 91
                // to 99 in the layout test checks the other side of this rule.
                if (order <= 90) t.cardTags.push_back(order);
            }
        templates.push_back(std::move(t));
    }
    return templates;
}

// A field may be drawn by one of these four classes; a plain view or an image view carrying a
// field's tag fails the layout test.
bool isFieldViewClass(const UIView& view) {
    return dynamic_cast<const UITextField*>(&view) || dynamic_cast<const UITextView*>(&view) ||
           dynamic_cast<const UIButton*>(&view) || dynamic_cast<const UILabel*>(&view);
}

// Walks the whole tree, the root included. The multiset keeps duplicates, which viewWithTag would
// hide because it returns a single match.
void collectTags(const UIView& view, std::multiset<long>& tags) {
    tags.insert(view.tag());
    for (const auto& sub : view.subviews()) collectTags(*sub, tags);
}

TEST(CardLayoutsTest, EverySeededTemplateHasALayoutWithItsCardFields) {
    const auto templates = seedTemplates();
    // Eleven is the number of layout names listed at the end of the test, and the bound keeps the
    // loop from passing over a missing or empty seed folder.
    ASSERT_GE(templates.size(), 11u);
    std::set<std::string> names;
    for (const auto& t : templates) {
        SCOPED_TRACE(t.type + " -> " + t.xibName);
        ASSERT_FALSE(t.xibName.empty());
        names.insert(t.xibName);
        Error error;
        auto layout = NibLayout::layoutNamed(t.xibName, nullptr, &error);
        ASSERT_TRUE(layout) << error.localizedDescription();
        auto root = layout->instantiate();

        // A card 540 points wide, in card proportions.
        EXPECT_EQ(root->frame().origin, (CGPoint{0, 0}));
        EXPECT_EQ(root->bounds().size.width, 540);
        // Accepts heights from 320 to 360 points.
        EXPECT_NEAR(root->bounds().size.height, 340, 20);

        // The background host covers the card, behind everything.
        auto host = root->viewWithTag(-10);
        ASSERT_TRUE(host);
        EXPECT_EQ(host->frame(), root->bounds());
        // Subviews are drawn from first to last, so the first one lies behind the others.
        EXPECT_EQ(root->subviews().front(), host);

        std::multiset<long> tags;
        collectTags(*root, tags);
        for (long tag : t.cardTags) {
            SCOPED_TRACE("field tag " + std::to_string(tag));
            // A field of order 12 is looked for under tag 12, and if that fails under -1200, where
            // only a label is accepted.
            auto view = root->viewWithTag(tag);
            if (view) {
                EXPECT_TRUE(isFieldViewClass(*view));
                EXPECT_EQ(tags.count(tag), 1u);
            } else {
                // A field label stands for the field view.
                auto label = std::dynamic_pointer_cast<UILabel>(root->viewWithTag(tag * -100));
                EXPECT_TRUE(label) << "no view for the field";
            }
            // Every field view lies on the card.
            auto shown = view ? view : root->viewWithTag(tag * -100);
            // A field with neither view was already reported above; the guard lets the remaining
            // fields still be checked.
            if (shown) {
                const auto frame = shown->frame();
                EXPECT_GE(frame.origin.x, 0);
                EXPECT_GE(frame.origin.y, 0);
                EXPECT_LE(frame.origin.x + frame.size.width, 540);
                EXPECT_LE(frame.origin.y + frame.size.height, root->bounds().size.height);
            }
        }
        // No view answers for a field that is not on the card.
        for (long tag = 91; tag <= 99; ++tag) EXPECT_EQ(tags.count(tag), 0u) << tag;

        // Static texts: captions (field tag x 100) and titles stay readable
        // when the card is masked (tag 100 or more).
        for (const auto& sub : root->subviews()) {
            auto label = std::dynamic_pointer_cast<UILabel>(sub);
            // Negative tags are left out because they belong to the background host (-10) and to
            // labels that stand for a field. The caption of field 3 has tag 300 and passes; a
            // label left at the default tag 0 fails.
            if (!label || label->tag() < 0) continue;
            EXPECT_GE(label->tag(), 100) << label->text().value_or("");
        }

        // The layout draws.
        EXPECT_TRUE(ViewRenderer::imageOfView(*root, 1, false));
    }
    // Names gathered from the seeds may go beyond this list; only a missing one fails.
    for (const char* expected : {"Login", "NormalCreditCard", "BankAccount", "IdentityCard", "Passport",
                                 "DrivingLicence", "Note", "WiFi", "SoftwareLicence", "EmailAccount", "Generic_Picture"})
        EXPECT_TRUE(names.count(expected)) << expected;
}

// The card's static texts are looked up as "<layout>-<kind>-<English text>";
// a missing entry would show the key itself on the card.
TEST(CardLayoutsTest, EveryStaticTextHasItsLocalizableEntry) {
    // Counts the keys checked, so that layouts without any text cannot make the test pass.
    int texts = 0;
    for (const auto& t : seedTemplates()) {
        auto layout = NibLayout::layoutNamed(t.xibName);
        ASSERT_TRUE(layout) << t.xibName;
        auto root = layout->instantiate();
        for (const auto& sub : root->subviews()) {
            std::vector<std::string> keys;
            // The letters after the layout's name tell where the text sits: a label reading
            // "Title" in the Login layout gives "Login-L-Title". Empty texts need no entry.
            if (auto label = std::dynamic_pointer_cast<UILabel>(sub); label && !label->text().value_or("").empty())
                keys.push_back(t.xibName + "-L-" + *label->text());
            // One text field can give two keys, TP for its placeholder and TT for its initial
            // text.
            if (auto field = std::dynamic_pointer_cast<UITextField>(sub)) {
                if (!field->placeholder().value_or("").empty()) keys.push_back(t.xibName + "-TP-" + *field->placeholder());
                if (!field->text().empty()) keys.push_back(t.xibName + "-TT-" + field->text());
            }
            if (auto textView = std::dynamic_pointer_cast<UITextView>(sub); textView && !textView->text().empty())
                keys.push_back(t.xibName + "-TV-" + textView->text());
            for (const auto& key : keys) {
                // A failed lookup returns the key itself, so equality means the entry is missing.
                // This also means that an entry may not be translated to its own key.
                EXPECT_NE(NSLocalizedString(key), key);
                ++texts;
            }
        }
    }
    EXPECT_GT(texts, 50);
}

TEST(CardLayoutsTest, TemplateBackgroundsAndCardMarksAreResources) {
    // The item model reads a template's background under the JPEG name.
    const auto templates = readJSON(NSBundle::mainBundle().resourcePath() / "seed" / "templates.json");
    ASSERT_TRUE(templates.contains("templates"));
    int backgrounds = 0;
    for (const auto& t : templates["templates"]) {
        if (!t.contains("BackgroundImage")) continue;
        std::string name = t["BackgroundImage"].get<std::string>();
        // Turns "card.png" into "card.jpg". The name must contain "png": otherwise rfind returns
        // npos and replace throws.
        name.replace(name.rfind("png"), 3, "jpg");
        auto image = UIImage::imageNamed(name);
        ASSERT_TRUE(image) << name;
        // The card's ratio is about 1.588, so a picture of 1080 by 680 passes whatever its
        // resolution.
        EXPECT_NEAR(image->size().width / image->size().height, 540.0 / 340.0, 0.01) << name;
        ++backgrounds;
    }
    // Templates without a background are skipped above, so this bound proves that enough of them
    // were really checked.
    EXPECT_GE(backgrounds, 10);

    struct Mark {
        const char* name;
        bool cardProportions;
    };
    for (const Mark& mark : {Mark{"FavoriteButton", false}, Mark{"FlipSide-Button.png", true},
                             Mark{"TooBigOrangeMask", true}, Mark{"VideoMask", true}, Mark{"OpenDocButton.png", false}}) {
        auto image = UIImage::imageNamed(mark.name);
        ASSERT_TRUE(image) << mark.name;
        ASSERT_TRUE(image->cgImage()) << mark.name;
        if (mark.cardProportions) {
            EXPECT_NEAR(image->size().width / image->size().height, 540.0 / 340.0, 0.01) << mark.name;
        }
    }
    // Overlays are transparent where the card shows through.
    auto flip = UIImage::imageNamed("FlipSide-Button.png")->cgImage();
    EXPECT_EQ(flip->pixelAt(flip->width() / 2, flip->height() / 2).alpha, 0);
    auto video = UIImage::imageNamed("VideoMask")->cgImage();
    // The video picture serves as a layer mask, where opaque pixels keep the content under them;
    // its middle must therefore be opaque, unlike that of the flip overlay.
    EXPECT_EQ(video->pixelAt(video->width() / 2, video->height() / 2).alpha, 255);
}

}  // namespace
}  // namespace kestrin::test
