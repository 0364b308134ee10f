#pragma once

#include <string>
#include <vector>

#include "platform/graphics/UIFont.h"

// The font of item notes, chosen by the user among six. Main thread (it reads
// the standard user defaults).
namespace Utils {

// The notes font when none is chosen.
inline constexpr const char* kDefaultNotesFontName = "Helvetica";

// The six fonts offered, in order: Arial, Courier, Georgia-Italic, Helvetica,
// Kailasa, Noteworthy-Light.
const std::vector<std::string>& availableNotesFonts();
// The stored "userSelectedFont", "Helvetica" when absent or not a text.
std::string usersSelectedNotesFontName();
// The notes font at 17 points (the multi-line note view). A name this
// machine has no face for is drawn with the face fontconfig substitutes,
// which is logged once per name.
platform::UIFont usersSelectedNotesFontForTextView();
// The notes font at 22 points (the one-line note field).
platform::UIFont usersSelectedNotesFontForTextField();

}  // namespace Utils
