#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIFont.h"

namespace platform {
namespace {

struct Measured {
    CGSize size;
    TextLayout::FontMetrics metrics;
};

enum class Start { OnFirstUse, Early, EarlyWithTheFont };

// Measures `text` on a thread of its own (each thread has its own text
// context), after starting to load the fonts there (and the face of `font`
// with them) as `start` says.
Measured measureOnNewThread(const std::string& text, const UIFont& font, Start start) {
    Measured measured;
    std::thread([&] {
        if (start == Start::Early) TextLayout::startLoadingFonts();
        if (start == Start::EarlyWithTheFont) TextLayout::startLoadingFonts({font});
        TextLayout::Options options;
        options.font = font;
        measured.size = TextLayout(NSAttributedString(text), options).size();
        measured.metrics = TextLayout::metricsOf(font);
    }).join();
    return measured;
}

TEST(TextLayoutTest, TextMeasuresTheSameWhetherTheFontsWereLoadedEarlyOrOnFirstUse) {
    const struct {
        std::string text;
        UIFont font;
    } cases[] = {
        {"Done", UIFont::systemFontOfSize(17)},
        {"All Items", UIFont::boldSystemFontOfSize(17)},
        {"caf\xC3\xA9 \xE2\x82\xAC", UIFont::systemFontOfSize(13)},
    };
    for (const auto& c : cases) {
        const Measured onFirstUse = measureOnNewThread(c.text, c.font, Start::OnFirstUse);
        EXPECT_GT(onFirstUse.size.width, 0) << c.text;
        for (const Start start : {Start::Early, Start::EarlyWithTheFont}) {
            const Measured early = measureOnNewThread(c.text, c.font, start);
            EXPECT_EQ(early.size.width, onFirstUse.size.width) << c.text;
            EXPECT_EQ(early.size.height, onFirstUse.size.height) << c.text;
            EXPECT_EQ(early.metrics.lineHeight, onFirstUse.metrics.lineHeight) << c.text;
            EXPECT_EQ(early.metrics.ascender, onFirstUse.metrics.ascender) << c.text;
            EXPECT_EQ(early.metrics.averageCharWidth, onFirstUse.metrics.averageCharWidth) << c.text;
        }
    }
}

TEST(TextLayoutTest, AThreadThatStartsLoadingFontsAndLaysOutNothingEndsCleanly) {
    std::thread([] { TextLayout::startLoadingFonts({UIFont::boldSystemFontOfSize(17)}); }).join();
    // Nor one that starts it again once its text context is made.
    std::thread([] {
        TextLayout::startLoadingFonts();
        EXPECT_GT(TextLayout::metricsOf(UIFont::systemFontOfSize(17)).lineHeight, 0);
        TextLayout::startLoadingFonts({UIFont::boldSystemFontOfSize(17)});
    }).join();
    // Text still measures on a later thread.
    EXPECT_GT(measureOnNewThread("Done", UIFont::systemFontOfSize(17), Start::OnFirstUse).size.width, 0);
}

// The first lines of a wrapped text, shown alone, measure as those lines of
// a text that ends with them: their height, and their width without the
// wider lines after them.
TEST(TextLayoutTest, TheFirstLinesShownMeasureAsATextOfThoseLinesAlone) {
    TextLayout::Options options;
    options.width = 120;
    options.font = UIFont::systemFontOfSize(17);
    const std::string firstLines = "One two\nthree\n";
    TextLayout layout(NSAttributedString(firstLines + "a much wider line of words"), options);
    const std::vector<std::size_t> starts = layout.lineStartOffsets();
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[0], 0u);
    EXPECT_EQ(starts[1], 8u);
    EXPECT_EQ(starts[2], firstLines.size());

    layout.showFirstLines(2);
    const TextLayout alone(NSAttributedString("One two\nthree"), options);
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_EQ(layout.size().width, alone.size().width);
    EXPECT_EQ(layout.size().height, alone.size().height);
}

TEST(TextLayoutTest, AWordTooLongForItsLineBreaksBetweenCharactersWithNoHyphenAdded) {
    TextLayout::Options options;
    options.width = 150;
    options.font = UIFont::systemFontOfSize(17);
    const std::string name = "backupofthesixteenthofseptembertwothousandandone.vqbx";
    TextLayout layout(NSAttributedString(name), options);
    const std::vector<std::size_t> starts = layout.lineStartOffsets();
    ASSERT_GE(starts.size(), 2u) << "the name is wider than its line";
    layout.showFirstLines(1);
    // The first line holds its own characters only: an added hyphen would
    // make it wider than those characters laid out alone.
    TextLayout::Options alone = options;
    alone.width = 0;
    const TextLayout firstLine(NSAttributedString(name.substr(0, starts[1])), alone);
    EXPECT_EQ(layout.size().width, firstLine.size().width);
}

}  // namespace
}  // namespace platform
