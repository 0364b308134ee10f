/*
 * Estimates text size from character counts and the font's size, with no glyph data. One path
 * measures explicit lines as they stand, the other wraps words within a width; both take their
 * widths from characterWidth and round the result up to whole units.
 */
#include "platform/uikit/NSString+UIStringDrawing.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/uikit/NSRange.h"

namespace platform {

namespace UIStringDrawing {

namespace {

UIFont fontOf(const NSAttributes& attributes) {
    auto it = attributes.find(NSFontAttributeName);
    if (it != attributes.end()) {
        // The pointer form of any_cast yields null for a value of another type, so such an
        // attribute falls back to the default font instead of throwing.
        if (const auto* font = std::any_cast<UIFont>(&it->second)) return *font;
    }
    return UIFont::systemFontOfSize(12);  // the platform's default for attributed text
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) out.push_back(line);
    // getline reports no empty line after a final break, so it is added here: "a\n" gives "a" and
    // "". Empty text gives one empty line.
    if (out.empty() || (!text.empty() && text.back() == '\n')) out.emplace_back();
    return out;
}

}  // namespace

double characterWidth(const UIFont& font) { return font.pointSize * (font.bold ? 0.6 : 0.55); }

CGSize sizeWithFont(const std::string& text, const UIFont& font) {
    if (text.empty()) return {0, 0};
    double width = 0;
    const auto all = lines(text);
    // Counts code points, not bytes. Three characters at 12 points regular take 3 * 6.6 = 19.8,
    // rounded up to 20.
    for (const auto& line : all) width = std::max(width, double(splitCodePoints(line).size()) * characterWidth(font));
    return {std::ceil(width), std::ceil(double(all.size()) * font.lineHeight())};
}

CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes) {
    return sizeWithFont(text, fontOf(attributes));
}

CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions,
                            const NSAttributes& attributes) {
    const UIFont font = fontOf(attributes);
    if (text.empty()) return {{0, 0}, {0, 0}};
    const double cw = characterWidth(font);
    // A width of zero or less means no limit.
    const double maxWidth = size.width > 0 ? size.width : 1e12;
    long lineCount = 0;
    double widest = 0;
    for (const auto& paragraph : lines(text)) {
        // Greedy word wrap; a word longer than the width breaks by characters.
        double current = 0;
        ++lineCount;
        // Extraction skips runs of whitespace, so words are measured with one space between them;
        // a blank paragraph keeps the line already counted.
        std::istringstream words(paragraph);
        std::string word;
        bool first = true;
        while (words >> word) {
            double w = double(splitCodePoints(word).size()) * cw;
            const double needed = first ? w : current + cw + w;
            if (needed <= maxWidth || first) {
                current = needed;
                // With a width of 50, a first word 120 wide leaves 70, then 20: two extra lines,
                // and the next word continues after the 20.
                while (current > maxWidth) {
                    ++lineCount;
                    widest = std::max(widest, maxWidth);
                    current -= maxWidth;
                }
            } else {
                widest = std::max(widest, current);
                ++lineCount;
                current = w;
            }
            first = false;
        }
        widest = std::max(widest, std::min(current, maxWidth));
    }
    double height = double(lineCount) * font.lineHeight();
    // A height of zero or less leaves the result uncapped.
    if (size.height > 0) height = std::min(height, size.height);
    return {{0, 0}, {std::ceil(widest), std::ceil(height)}};
}

}  // namespace UIStringDrawing

}  // namespace platform
