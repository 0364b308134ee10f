#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/browse/DisplayMode.h"

namespace kestrin {

// The catalogue of offered display modes (the same five orders as list and as
// thumbnail modes), the modes forced in Favorites and in the search view, and
// the user's current choice kept in the standard defaults under
// "displayModeID". Every constructor answers a new mode. Main thread only;
// the shared catalogue is made once (thread-safe) and never changes.
class DisplayModeFactory {
public:
    using Mode = std::shared_ptr<DisplayMode>;
    static constexpr const char* kDisplayModeIDKey = "displayModeID";
    // Read only: the kind of the fallback mode when no identifier is stored.
    static constexpr const char* kIsListModeKey = "isListMode";

    static const DisplayModeFactory& sharedInstance();
    const std::vector<Mode>& availableInListMode() const { return list_; }
    const std::vector<Mode>& availableInThumbnailMode() const { return thumbnail_; }

    static Mode thumbnail();
    static Mode list();
    static Mode userOrderList(bool listType);
    static Mode alphabeticalList(bool listType);
    static Mode passwordStrenghList(bool listType);
    static Mode historicalList(bool listType);
    static Mode itemSize(bool listType);

    // User's order, alphabetical, password strength, historical, size: new modes of that kind.
    static std::vector<Mode> listOfavailableDisplayModeForList(bool listType);
    static Mode modeForFavorite() { return thumbnail(); }
    static Mode modeForActiveSearch() { return list(); }
    // The offered mode of that identifier (list modes first); null for none.
    static Mode displayModeWithUniqueID(const std::optional<std::string>& uniqueID);
    // The stored choice; "User's order" of the "isListMode" kind when the
    // stored identifier names no offered mode.
    static Mode currentDisplayMode();
    static void setCurrentDisplayMode(const DisplayMode& mode);
    // Stores the counterpart of the other kind of the current mode.
    static void switchDiplayModeType();

private:
    DisplayModeFactory();
    std::vector<Mode> list_;
    std::vector<Mode> thumbnail_;
};

}  // namespace kestrin
