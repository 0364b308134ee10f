#pragma once

#include <optional>
#include <string>

#include "platform/graphics/UIFont.h"

// The app's six text styles, all in Helvetica Neue at the size a fixed table
// gives for the style and the application's current content-size category
// (the user's text size, accessibility sizes included), and the bold and
// medium faces of a font. Fonts are made afresh on each call, so a screen
// that asks again after the text size changed gets the new size. Main thread
// (the category is the application's).
namespace kestrin {

// The name every text style is drawn in.
inline constexpr const char* kTextStyleFontName = "Helvetica Neue";

// The table size of a style at a category; nullopt for a style or category
// the table does not hold. Thread-safe (the table is built once).
std::optional<double> customFontSizeForTextStyle(const std::string& style, const std::string& contentSizeCategory);
// Helvetica Neue at the table size for the style and the current category. A
// style the table does not hold takes the body size (17 at the default
// category), an unknown category the default category's row.
platform::UIFont customPreferredFontWithTextStyle(const std::string& style);
platform::UIFont customHeadLine();
platform::UIFont customSubheadLine();
platform::UIFont customBody();
platform::UIFont customCaption1();
platform::UIFont customCaption2();
platform::UIFont customFootnote();

// The first face of the font's family (in the platform's order) whose name
// contains "bold" and not "italic", ignoring case, at the font's size; the
// font itself when the family has none.
platform::UIFont boldFont(const platform::UIFont& font);
// The same with "medium".
platform::UIFont mediumFont(const platform::UIFont& font);
// The first face of the family whose name contains `type` and, when given,
// not `excludeType`, ignoring case, at the font's size; the font itself when
// none qualifies.
platform::UIFont fontWithType(const platform::UIFont& font, const std::string& type,
                              const std::optional<std::string>& excludeType);

}  // namespace kestrin
