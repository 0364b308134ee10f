/*
 * Makes fonts from names and text styles, and hands questions about families and metrics to
 * FontCatalog and TextLayout. A text style is resolved in two steps: the content-size category
 * picks a column, and the style picks a row that holds the sizes and the weight. The user's
 * category is one value for the whole process, behind a mutex. It is read at the moment a font is
 * made, so fonts made before a change keep their size.
 */
#include "platform/graphics/UIFont.h"

#include <array>
#include <map>
#include <mutex>

#include "platform/graphics/FontCatalog.h"
#include "platform/graphics/TextLayout.h"

namespace platform {

namespace {

// The category list and each row of sizes are indexed together, so a new category needs an entry
// at the same place in both; a size left out would be 0.
constexpr size_t kCategoryCount = 12;

// The categories in size order; the sizes below follow it.
const std::array<const char*, kCategoryCount>& categories() {
    static const std::array<const char*, kCategoryCount> list = {
        UIContentSizeCategoryExtraSmall,          UIContentSizeCategorySmall,
        UIContentSizeCategoryMedium,              UIContentSizeCategoryLarge,
        UIContentSizeCategoryExtraLarge,          UIContentSizeCategoryExtraExtraLarge,
        UIContentSizeCategoryExtraExtraExtraLarge, UIContentSizeCategoryAccessibilityMedium,
        UIContentSizeCategoryAccessibilityLarge,  UIContentSizeCategoryAccessibilityExtraLarge,
        UIContentSizeCategoryAccessibilityExtraExtraLarge, UIContentSizeCategoryAccessibilityExtraExtraExtraLarge};
    return list;
}

struct StyleSizes {
    // Chooses between the two system faces in preferredFontForTextStyle.
    bool bold;
    std::array<double, kCategoryCount> sizes;
};

// The system's point sizes of each text style per content-size category.
const std::map<std::string, StyleSizes>& styleSizes() {
    static const std::map<std::string, StyleSizes> table = {
        {UIFontTextStyleTitle1, {false, {25, 26, 27, 28, 30, 32, 34, 38, 43, 48, 53, 58}}},
        {UIFontTextStyleTitle2, {false, {19, 20, 21, 22, 24, 26, 28, 34, 39, 44, 50, 56}}},
        {UIFontTextStyleTitle3, {false, {17, 18, 19, 20, 22, 24, 26, 31, 37, 43, 48, 53}}},
        {UIFontTextStyleHeadline, {true, {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53}}},
        {UIFontTextStyleBody, {false, {14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53}}},
        {UIFontTextStyleCallout, {false, {13, 14, 15, 16, 18, 20, 22, 26, 32, 38, 44, 51}}},
        {UIFontTextStyleSubheadline, {false, {12, 13, 14, 15, 17, 19, 21, 25, 30, 36, 42, 49}}},
        {UIFontTextStyleFootnote, {false, {12, 12, 12, 13, 15, 17, 19, 23, 27, 33, 38, 44}}},
        {UIFontTextStyleCaption1, {false, {11, 11, 11, 12, 14, 16, 18, 22, 26, 32, 37, 43}}},
        {UIFontTextStyleCaption2, {false, {11, 11, 11, 11, 13, 15, 17, 20, 24, 29, 34, 40}}},
    };
    return table;
}

// The user's text size, set by the application; read from any thread.
std::mutex& categoryMutex() {
    // A local static is built on first use, so it is ready even for code that runs before main.
    static std::mutex mutex;
    return mutex;
}

std::string& preferredCategory() {
    static std::string category = UIContentSizeCategoryLarge;
    return category;
}

}  // namespace

// The search is case-sensitive and finds "Bold" anywhere in the name, as in
// "Helvetica-BoldOblique".
UIFont UIFont::fontWithName(const std::string& name, double size) {
    return {name, size, name.find("Bold") != std::string::npos};
}

std::optional<UIFont> UIFont::fontWithNameIfAvailable(const std::string& name, double size) {
    if (!FontCatalog::isAvailable(name)) return std::nullopt;
    return fontWithName(name, size);
}

// Headline at ExtraLarge, for example: the category is entry 4, and the headline row holds a bold
// 19 there.
UIFont UIFont::preferredFontForTextStyle(const std::string& style, const std::string& contentSizeCategory) {
    size_t index = 3;  // Large, the default category
    for (size_t i = 0; i < kCategoryCount; ++i) {
        if (contentSizeCategory == categories()[i]) index = i;
    }
    const auto& table = styleSizes();
    auto it = table.find(style);
    // The body row has to stay in the table, since its entry is used below without another check.
    if (it == table.end()) it = table.find(UIFontTextStyleBody);
    const double size = it->second.sizes[index];
    return it->second.bold ? boldSystemFontOfSize(size) : systemFontOfSize(size);
}

UIFont UIFont::preferredFontForTextStyle(const std::string& style) {
    return preferredFontForTextStyle(style, preferredContentSizeCategory());
}

void UIFont::setPreferredContentSizeCategory(const std::string& category) {
    std::lock_guard lock(categoryMutex());
    preferredCategory() = category;
}

// Answers a copy made while the lock is held, so a later set cannot change the text under the
// caller.
std::string UIFont::preferredContentSizeCategory() {
    std::lock_guard lock(categoryMutex());
    return preferredCategory();
}

std::vector<std::string> UIFont::familyNames() { return FontCatalog::familyNames(); }

std::vector<std::string> UIFont::fontNamesForFamilyName(const std::string& family) {
    return FontCatalog::fontNamesForFamilyName(family);
}

std::string UIFont::familyName() const { return FontCatalog::familyNameOf(fontName); }

double UIFont::lineHeight() const { return TextLayout::metricsOf(*this).lineHeight; }
double UIFont::ascender() const { return TextLayout::metricsOf(*this).ascender; }
double UIFont::descender() const { return TextLayout::metricsOf(*this).descender; }

}  // namespace platform
