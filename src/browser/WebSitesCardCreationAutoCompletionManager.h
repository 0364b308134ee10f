#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace kestrin {

class ItemInterationController;

// Well-known web sites offered while the address of a new web-login card is
// typed: the templates of the configuration store's "Web Accounts" set, each
// with a title, a default icon and a "Url" value. The templates are read once
// and kept for the life of the process (or until a test resets them); a store
// without that set gives nothing and is asked again at the next call. Main
// thread only, like the configuration store.
class WebSitesCardCreationAutoCompletionManager {
public:
    // The English name of the template set whose templates are offered.
    static constexpr const char* kWebAccountsSetName = "Web Accounts";
    // The keys of the information of a chosen template.
    static constexpr const char* kTitleKey = "title";
    static constexpr const char* kIconKey = "icon";
    static constexpr const char* kURLKey = "url";

    static std::shared_ptr<WebSitesCardCreationAutoCompletionManager> sharedInstance();
    // Forgets the templates read so far (tests, after a change of configuration store).
    static void resetSharedInstance();

    // The templates of the "Web Accounts" set in the user's order; empty
    // (and not kept) when the store has no such set.
    static std::vector<std::shared_ptr<ItemInterationController>> webTemplates();

    // At most `count` titles, in the templates' order, of the templates with a
    // "Url" value whose lower-cased title begins with the text and is longer
    // than it. "http://" and then "www." are removed from the text (as typed,
    // case kept) before it is lower-cased; an empty text gives none.
    static std::vector<std::string> templatesNamesMatchingWith(const std::string& text, int64_t count);

    // {"title", "icon", "url"} of the first template whose lower-cased title
    // contains the lower-cased name, a key left out when its value is missing;
    // an empty dictionary when no template matches.
    static platform::Value::Dictionary templateNeededInfoForCreationWithName(const std::string& name);

private:
    std::optional<std::vector<std::shared_ptr<ItemInterationController>>> webTemplates_;
};

}  // namespace kestrin
