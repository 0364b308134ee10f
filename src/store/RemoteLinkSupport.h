#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;

// An alert of a remote store kind's link (account changes, unlink options):
// actions in order, each with its style and effect. The app shows it on the
// top screen.
struct RemoteLinkAlert {
    enum class Style { Default, Cancel, Destructive };
    struct Action {
        std::string title;
        Style style = Style::Default;
        std::function<void()> handler;
    };
    std::string title;
    std::string message;
    std::vector<Action> actions;
};

// What the remote store kinds' link utilities share. Stateless.
namespace RemoteLinkSupport {

// Fills each "%@" of a localised text, in order.
std::string fillPlaceholders(std::string text, const std::vector<std::string>& values);
// The calling thread's stack, one frame a line, for the log.
std::string currentCallStack();
// The identity token held by a stored keyed archive; nothing for anything else.
std::optional<platform::Bytes> unarchivedToken(const platform::Value& stored);
// Writes a standard user default and synchronises the defaults at once.
void writeSynchronisedDefault(const platform::Value& value, const std::string& key);
// An alert with the localised title, the message and one localised "OK" (cancel style).
RemoteLinkAlert notice(const std::string& title, const std::string& message);
// The unlink options: localised "Warning" with the message, then "Keep
// categories" (`deactivate`, then the keep block), "Remove categories"
// (destructive: the linked store's data removed, then the remove block) and
// "Cancel". Each block may be empty.
RemoteLinkAlert unlinkOptions(const std::string& message, std::function<void()> deactivate,
                              std::function<std::shared_ptr<ContextObject>()> linkedStore, std::function<void()> keep,
                              std::function<void()> remove, std::function<void()> cancel);
// Disconnects the linked store from its service, then runs `then` (at once
// when there is no store); a failed disconnection is logged and runs nothing.
void disconnectThen(const std::shared_ptr<ContextObject>& linkedStore, std::function<void()> then);

}  // namespace RemoteLinkSupport

}  // namespace kestrin
