#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Value.h"

namespace kestrin::QuickLookNotifications {

// Posted by the full-screen viewer to its pages on the default centre, each
// with the user-info key "index" (the page the notification is about).
inline constexpr const char* kLoadDisplaySize = "CQL_loadDisplaySize";
inline constexpr const char* kPageNotVisible = "CQL_PageNotVisible";
inline constexpr const char* kPageStartScroll = "pageStartScroll";
inline constexpr const char* kPageEndScroll = "pageEndScroll";
inline constexpr const char* kDoubleTap = "CQL_DoubleTap";
inline constexpr const char* kLinkButtonItemsController = "linkButtonItemsController";
inline constexpr const char* kIndexKey = "index";
// The context word of the commits a page makes itself (a scan turning its card):
// the viewer does not reload the page for them.
inline constexpr const char* kCommitContext = "CustomQuickLook";

inline platform::Value userInfoForIndex(int64_t index) {
    platform::Value info;
    info.set(kIndexKey, platform::Value(static_cast<long long>(index)));
    return info;
}

inline std::optional<int64_t> indexOf(const platform::Value& userInfo) {
    if (!userInfo.dictionary() || !userInfo.contains(kIndexKey)) return std::nullopt;
    return userInfo[kIndexKey].integer();
}

}  // namespace kestrin::QuickLookNotifications
