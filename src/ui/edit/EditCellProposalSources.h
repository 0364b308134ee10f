#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kestrin {

// The password and web-site services the field edit cell proposes from,
// reached through one place so that the cell can be tested with known
// proposals. By default they answer nothing (no proposal is shown); the
// app installs the password generator and the web-site template completion
// at start-up. Main thread only.
class EditCellProposalSources {
public:
    struct Sources {
        // A new password made with the user's generator settings.
        std::function<std::string()> generatePassword;
        // At most n titles of web-site templates matching the text.
        std::function<std::vector<std::string>(const std::string& text, size_t n)> webSiteNames;
        // {"title", "icon", "url"} of the web-site template of that title; empty when none.
        std::function<platform::Value(const std::string& title)> webSiteInfo;
    };

    static void install(Sources sources);
    static const Sources& current();
};

}  // namespace kestrin
