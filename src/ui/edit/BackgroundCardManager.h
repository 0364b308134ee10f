#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// The card backgrounds offered to the user, read from "CardBackgrounds.plist"
// in the main bundle: an array of sections, each a dictionary with "id" (a
// file whose name contains it belongs to the section; "Other" takes any
// file), "catDesc" (the header shown) and "catItems" (entries with a
// "fileName"). No state is kept; the file is read on each call. Main thread
// only (images are looked up through the bundle).
class BackgroundCardManager {
public:
    static constexpr const char* kResourceName = "CardBackgrounds";
    static constexpr const char* kIdKey = "id";
    static constexpr const char* kCatDescKey = "catDesc";
    static constexpr const char* kCatItemsKey = "catItems";
    static constexpr const char* kFileNameKey = "fileName";
    static constexpr const char* kOtherSectionId = "Other";
    // The list is a small resource: anything larger is refused unread.
    static constexpr uintmax_t kMaxListBytes = 1024 * 1024;

    // The root array of the list; nothing when the file is missing, larger
    // than kMaxListBytes, unreadable or not an array (each case logged).
    static std::optional<platform::Value::Array> backgroundBySection();
    // Every "catItems" entry of every section, section after section, each in
    // its order; empty without sections. Entries that are not dictionaries
    // are skipped.
    static platform::Value::Array backgroundOrderBySection();
    // The first section, in array order, whose "id" occurs in the file name
    // (exact case) or is "Other"; nothing when none qualifies.
    static std::optional<platform::Value> getCategoryForFileNameInSection(const std::string& fileName,
                                                                          const platform::Value::Array& sections);

    // The "fileName" of a "catItems" entry; nothing for an entry without one
    // or whose name could leave the resources folder.
    static std::optional<std::string> fileNameOfEntry(const platform::Value& entry);
    // Whether a background name, as stored with an item, can only name a
    // picture inside the resources folder: not empty, no "/", no "..".
    static bool isSafeBackgroundName(const std::string& name);
    // The preview picture of a background: the "_XibSM" variant of a name
    // holding "_Xib", else the background itself; null when neither exists
    // or the name is not safe.
    static std::shared_ptr<platform::UIImage> generateThumbnailForFile(const std::string& fileName);
    // The picture of an item's background name; a missing, unsafe or
    // unknown name gives the default background instead (null when that is
    // missing, unsafe or unknown too).
    static std::shared_ptr<platform::UIImage> backgroundImageForName(const std::optional<std::string>& name,
                                                                     const std::optional<std::string>& defaultName);
};

}  // namespace kestrin
