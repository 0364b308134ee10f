/*
 * Reads the user's chosen notes font from the standard user defaults and builds it at one of two
 * fixed sizes. Both public font functions go through notesFont, which asks
 * usersSelectedNotesFontName on each call, so a new choice shows at the next call. The stored name
 * is not compared with the list of fonts offered.
 */
#include "settings/UIFont+Utils.h"

#include <mutex>
#include <set>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/FontCatalog.h"
#include "platform/log/DDLog.h"
#include "settings/SettingsKeys.h"

namespace Utils {

namespace {

// The font of that name; a name this machine has no face for is drawn with
// the face fontconfig substitutes, told once per name.
platform::UIFont notesFont(double size) {
    const std::string name = usersSelectedNotesFontName();
    if (!platform::FontCatalog::isAvailable(name)) {
        static std::mutex mutex;
        static std::set<std::string> told;
        std::lock_guard lock(mutex);
        // insert reports true only for a name not yet in the set, which limits the warning to the
        // first call with it.
        if (told.insert(name).second) DDLogWarn("The notes font \"{}\" is not installed: fontconfig substitutes a face", name);
    }
    return platform::UIFont::fontWithName(name, size);
}

}  // namespace

const std::vector<std::string>& availableNotesFonts() {
    static const std::vector<std::string> fonts = {"Arial",    "Courier", "Georgia-Italic",
                                                   "Helvetica", "Kailasa", "Noteworthy-Light"};
    return fonts;
}

std::string usersSelectedNotesFontName() {
    const auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kestrin::kUserSelectedFontKey);
    // An empty stored text counts as no choice.
    if (const auto* name = stored.string(); name && !name->empty()) return *name;
    return kDefaultNotesFontName;
}

platform::UIFont usersSelectedNotesFontForTextView() { return notesFont(17); }

platform::UIFont usersSelectedNotesFontForTextField() { return notesFont(22); }

}  // namespace Utils
