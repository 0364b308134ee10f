/*
 * Renders whole cards to bitmaps and judges them by their pixels. Items from the fixture go
 * through captureCard and render, and differences then reduces two renderings to the rectangle
 * where they disagree. Most checks change or mask one thing, render again and ask whether that
 * rectangle lies in the expected view's frame, so whatever a test alters must be put back before
 * the next comparison. Another test compares text colours with the measured brightness of the
 * backgrounds, and the last writes sample pictures to disk.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/browse/XibControllerFixture.h"

namespace kestrin::test {
namespace {

using namespace platform;

// Pixels per point in every rendering here. differences divides by the same constant, so its
// rectangles can be compared with view frames, which are in points.
constexpr double kScale = 2;
constexpr const char* kIdentityCardTemplate = "37957121-A1B5-4810-B663-8571690E9EFD";

// Cards drawn as the item model captures them, checked on their pixels.
class CardRenderingTest : public XibControllerTest {
protected:
    // The card of the item as a capture prepares it; masked when protected.
    static std::shared_ptr<XibController> captureCard(const std::shared_ptr<ItemInterationController>& item,
                                                      bool protectedCapture) {
        // A missing controller is passed on as null, so callers assert the card before they render
        // it.
        auto card = XibController::xibControllerWithItemIC(item, 26);
        if (!card) return nullptr;
        card->setEditMode(false, false);
        card->view()->setUserInteractionEnabled(false);
        card->scrollToTopAllTextViews();
        card->prepareForCapture(true);
        // This is the only step that separates the two kinds of capture, so any pixel that differs
        // between them comes from the masking.
        if (protectedCapture) card->ofuscateData();
        return card;
    }

    // Gives null when the renderer makes no picture, or when that picture has no bitmap.
    static std::shared_ptr<CGImage> render(XibController& card) {
        auto image = ViewRenderer::imageOfView(*card.view(), kScale, true);
        return image ? image->cgImage() : nullptr;
    }

    // The smallest rectangle (in points) holding every pixel that differs
    // between two renderings of the same size; none when they are equal.
    static std::optional<CGRect> differences(const CGImage& a, const CGImage& b) {
        // The minima start beyond the last pixel and the maxima at zero, so the first differing
        // pixel lowers the former and the whole rectangle grows from there.
        size_t minX = a.width(), minY = a.height(), maxX = 0, maxY = 0;
        bool any = false;
        for (size_t y = 0; y < a.height(); ++y)
            for (size_t x = 0; x < a.width(); ++x) {
                // The loops run over the first picture's size and read the second at the same
                // place, hence the need for equal sizes.
                const auto p = a.pixelAt(x, y);
                const auto q = b.pixelAt(x, y);
                if (p.red == q.red && p.green == q.green && p.blue == q.blue && p.alpha == q.alpha) continue;
                any = true;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        if (!any) return std::nullopt;
        // The maxima are inclusive, hence the + 1. Differing columns 20 to 29 give x = 10 and a
        // width of 5 points at two pixels per point.
        return CGRect{{minX / kScale, minY / kScale}, {(maxX - minX + 1) / kScale, (maxY - minY + 1) / kScale}};
    }

    // Mean luma of a picture from 0 (black) to 1 (white), sampled on a grid.
    static double meanLuma(const CGImage& image) {
        // Reads every fourth pixel of every fourth row: a picture of 540 by 340 gives 135 x 85 =
        // 11475 samples. The three weights add up to 1, so dividing by 255 brings the mean into 0
        // to 1. An image without pixels counts as black.
        double sum = 0;
        size_t count = 0;
        for (size_t y = 0; y < image.height(); y += 4)
            for (size_t x = 0; x < image.width(); x += 4) {
                const auto p = image.pixelAt(x, y);
                sum += 0.299 * p.red + 0.587 * p.green + 0.114 * p.blue;
                ++count;
            }
        return count ? sum / count / 255 : 0;
    }

    // Uses the weights of meanLuma on a colour's own components, without the division by 255, so
    // that both results can be held against 0.5.
    static double luma(const UIColor& colour) {
        return 0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue;
    }

    // The rectangle lies inside the frame, give or take a point of antialiasing.
    static bool inside(const CGRect& rect, const CGRect& frame) {
        // One point is two pixels at kScale. Both rectangles must be in the same coordinates,
        // which here are those of the card's view.
        return rect.origin.x >= frame.origin.x - 1 && rect.origin.y >= frame.origin.y - 1 &&
               rect.origin.x + rect.size.width <= frame.origin.x + frame.size.width + 1 &&
               rect.origin.y + rect.size.height <= frame.origin.y + frame.size.height + 1;
    }
};

// Takes one reference rendering, then alters a single view at a time and compares. The region that
// changes shows where that view's text is drawn.
TEST_F(CardRenderingTest, AWebLoginCardShowsItsTitleLoginAndMaskedPasswordInTheirPlaces) {
    auto item = loginItem("jdoe@example.org", "s3cr");
    auto card = captureCard(item, false);
    ASSERT_TRUE(card);
    auto login = viewOf<UITextField>(*card, 1);
    auto password = viewOf<UITextField>(*card, 2);
    auto title = viewOf<UILabel>(*card, 150);
    ASSERT_TRUE(login && password && title);
    const auto shown = render(*card);
    ASSERT_TRUE(shown);
    // A view 540 points wide must give 1080 pixels, so this confirms that the scale assumed by
    // differences was really used.
    EXPECT_EQ(shown->width(), static_cast<size_t>(card->view()->bounds().size.width * kScale));

    // The title: drawn, and only within its label.
    title->setHidden(true);
    auto withoutTitle = render(*card);
    // Shown again before the next rendering; otherwise the title's pixels would widen the
    // rectangle measured for the login.
    title->setHidden(false);
    auto titleInk = differences(*shown, *withoutTitle);
    ASSERT_TRUE(titleInk);
    EXPECT_TRUE(inside(*titleInk, title->frame()));

    // The login: drawn within its field.
    login->setText("");
    auto withoutLogin = render(*card);
    // Restores the value the reference was drawn with, which leaves the password as the only
    // change in the comparisons below.
    login->setText("jdoe@example.org");
    auto loginInk = differences(*shown, *withoutLogin);
    ASSERT_TRUE(loginInk);
    EXPECT_TRUE(inside(*loginInk, login->frame()));

    // The password: drawn within its field, exactly as four bullets and
    // unlike its clear text.
    password->setText("");
    auto withoutPassword = render(*card);
    auto passwordInk = differences(*shown, *withoutPassword);
    ASSERT_TRUE(passwordInk);
    EXPECT_TRUE(inside(*passwordInk, password->frame()));
    // With secure entry off, the bullets set next are drawn as ordinary characters. If the secure
    // field draws its four-character password the same way, the two pictures match to the pixel.
    password->setSecureTextEntry(false);
    password->setText("\u2022\u2022\u2022\u2022");
    auto bullets = render(*card);
    EXPECT_FALSE(differences(*shown, *bullets)) << "the password is not drawn as four bullets";
    // Secure entry is still off here, so this rendering holds the readable password and must
    // differ from the reference.
    password->setText("s3cr");
    auto clear = render(*card);
    EXPECT_TRUE(differences(*shown, *clear)) << "the password is drawn in clear";
}

TEST_F(CardRenderingTest, AProtectedCaptureMasksTheLoginButKeepsTheTitle) {
    auto item = loginItem("jdoe", "s3cr");
    auto plain = captureCard(item, false);
    auto masked = captureCard(item, true);
    ASSERT_TRUE(plain && masked);
    // The field's text itself is replaced, not just its drawing: the four letters of "jdoe" become
    // four bullets.
    EXPECT_EQ(viewOf<UITextField>(*masked, 1)->text(), "\u2022\u2022\u2022\u2022");
    auto plainImage = render(*plain);
    auto maskedImage = render(*masked);
    auto changed = differences(*plainImage, *maskedImage);
    // An empty result would mean that the masking changed nothing visible.
    ASSERT_TRUE(changed);
    // Only the login changed: the title, captions and the (already bulleted) password did not.
    EXPECT_TRUE(inside(*changed, viewOf<UITextField>(*plain, 1)->frame()));
}

// The cards pick white texts by the background's name ("_WT_"): every seeded
// background must be named for what it shows, or values and captions are
// drawn black on a dark card.
TEST_F(CardRenderingTest, FieldTextsAndCaptionsContrastWithEveryTemplateBackground) {
    std::ifstream in(NSBundle::mainBundle().resourcePath() / "seed" / "templates.json");
    const auto seed = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(seed.contains("templates"));
    int darkCards = 0, lightCards = 0;
    for (const auto& t : seed["templates"]) {
        if (!t.contains("BackgroundImage")) continue;
        auto item = newItem(t["ITEM_ID"].get<std::string>());
        ASSERT_TRUE(item);
        const auto name = item->getBackgroundImageFile();
        ASSERT_TRUE(name);
        SCOPED_TRACE(*name);
        auto picture = UIImage::imageNamed(*name);
        ASSERT_TRUE(picture && picture->cgImage());
        // The picture's own brightness decides, independently of its name, and a mean of exactly
        // 0.5 counts as light.
        const bool dark = meanLuma(*picture->cgImage()) < 0.5;
        // Both counters must end above zero. With backgrounds of one kind only, a model that gave
        // the same answer for every card would pass.
        ++(dark ? darkCards : lightCards);
        EXPECT_EQ(item->labelIsOnDarkBackground(), dark);
        auto card = captureCard(item, false);
        ASSERT_TRUE(card);
        int texts = 0;
        // Each field may have a text field, a text view and a caption, and whichever exist are
        // collected. Value and caption are both checked because either could keep the wrong
        // colour.
        for (const auto& field : card->itemFieldViewControllers()) {
            std::vector<UIColor> colours;
            if (auto value = field->centralTextField()) colours.push_back(value->textColor());
            if (auto text = field->centralTextView()) colours.push_back(text->textColor());
            if (auto caption = field->associatedField()) colours.push_back(caption->textColor());
            for (const auto& colour : colours) {
                // Dark cards need light texts and the reverse: white has luma 1 and passes only on
                // a dark card, black has 0 and passes only on a light one.
                EXPECT_EQ(luma(colour) > 0.5, dark) << "field tag " << field->centralView()->tag();
                ++texts;
            }
        }
        // Keeps a card that exposes no fields from passing unchecked.
        EXPECT_GT(texts, 0);
    }
    EXPECT_GT(darkCards, 0);
    EXPECT_GT(lightCards, 0);
}

// Pictures of a few cards for a reviewer: the login, a credit card, an
// identity card and a note, each plain and protected.
TEST_F(CardRenderingTest, ScreenshotsOfCardsAreWritten) {
    const std::filesystem::path folder = kestrin::test::cardScreenshotsFolder();
    std::filesystem::create_directories(folder);
    // Each pair holds the field's name first and its value second.
    struct Sample {
        std::string name;
        std::string templateID;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Sample samples[] = {
        {"login", kWebLoginTemplate, {{"Username", "jdoe@example.org"}, {"Password", "s3cr3t-pass"}, {"Url", "https://example.org"}}},
        {"credit-card",
         kCreditCardTemplate,
         {{"Card Holder", "JANE DOE"}, {"Card Number", "4970 1012 3456 7890"}, {"Expiry Date", "2028-09-01T00:00:00"},
          {"CVV", "123"}, {"PIN", "4321"}, {"Issuing Bank", "Example Bank"}}},
        {"identity-card",
         kIdentityCardTemplate,
         {{"Last Name", "Doe"}, {"First Name", "Jane"}, {"ID Number", "X4RTBPFW4"}, {"DOB", "1990-04-12T00:00:00"},
          {"POB", "Lyon"}, {"Nationality", "French"}, {"Issue Date", "2020-01-15T00:00:00"},
          {"DOE", "2030-01-14T00:00:00"}, {"Issuing Authority", "Prefecture"}}},
        {"note", kNoteTemplate, {{"Note", "Door code 4821.\nSpare key with the neighbour at number 12."}}},
    };
    for (const auto& sample : samples) {
        auto item = newItem(sample.templateID);
        ASSERT_TRUE(item) << sample.name;
        ASSERT_TRUE(item->setTitle(sample.name));
        // setValueForFieldName takes the value before the name, the reverse of the order in the
        // pairs.
        for (const auto& [field, value] : sample.values)
            ASSERT_TRUE(item->setValueForFieldName(value, field)) << sample.name << " " << field;
        std::shared_ptr<CGImage> pictures[2];
        // A new card is made for each pass, so the masking of the second cannot affect the first.
        // The bool is also the index into pictures: 0 is plain, 1 is protected.
        for (bool protectedCapture : {false, true}) {
            auto card = captureCard(item, protectedCapture);
            ASSERT_TRUE(card) << sample.name;
            auto image = render(*card);
            ASSERT_TRUE(image) << sample.name;
            auto png = ImageEncoder::png(*image);
            ASSERT_TRUE(png) << sample.name;
            // The sample "login" gives login.png and login-protected.png.
            const auto path = folder / (sample.name + (protectedCapture ? "-protected" : "") + ".png");
            ASSERT_TRUE(NSFileManager::writeAtomically(path, *png, NSFileManager::Protection::None)) << path;
            pictures[protectedCapture] = image;
        }
        // Every sample shows values, so the protected picture differs.
        EXPECT_TRUE(differences(*pictures[0], *pictures[1])) << sample.name;
    }
}

}  // namespace
}  // namespace kestrin::test
