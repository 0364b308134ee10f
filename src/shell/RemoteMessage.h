#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace kestrin {

// One message of the remote document, checked and typed: whether it is live,
// its identity, whether it only marks news, its link and its texts per
// language. A plain value.
struct RemoteMessage {
    // The texts of one language.
    struct Text {
        std::optional<std::string> title;
        std::optional<std::string> description;
        std::optional<std::string> cancelButton;
        std::optional<std::string> urlButton;
        // How many entries the language's object holds, known or not.
        size_t entryCount = 0;

        // Title, description and closing button are all there.
        bool isComplete() const { return title && description && cancelButton; }
    };

    bool sendAlertToUsers = false;
    // The identity as received (an integer or a text of digits); null when absent.
    platform::Value id;
    // The identity as a number; 0 when absent.
    int64_t numericId = 0;
    bool isNotification = false;
    // An http or https address, when the message has a link.
    std::optional<std::string> url;
    // The texts by language key, in the document's order.
    std::vector<std::pair<std::string, Text>> localizedInfo;
};

}  // namespace kestrin
