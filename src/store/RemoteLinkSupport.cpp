/*
 * Helpers for linking and unlinking remote stores: message text, diagnostics, stored tokens, and
 * the alerts and disconnect step. The alerts are plain data whose actions carry the callbacks, so
 * nothing happens until an action is run. Callbacks given as null are skipped.
 */
#include "store/RemoteLinkSupport.h"

#include <execinfo.h>

#include <cstdlib>
#include <utility>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"

namespace kestrin::RemoteLinkSupport {

// Fills the "%@" marks from left to right, one value each. Surplus values are ignored and surplus
// marks stay in the text.
std::string fillPlaceholders(std::string text, const std::vector<std::string>& values) {
    size_t from = 0;
    for (const auto& value : values) {
        const auto at = text.find("%@", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        // Searching resumes after the inserted value, so a "%@" inside a value is not filled. "%@
        // and %@" with "a%@" and "b" gives "a%@ and b".
        from = at + value.size();
    }
    return text;
}

std::string currentCallStack() {
    void* frames[64];
    // At most 64 frames are recorded; a deeper stack is cut off.
    const int count = backtrace(frames, 64);
    std::string out;
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) return out;
    for (int i = 0; i < count; ++i) out.append(symbols[i]).append("\n");
    // The strings live in the same block as the array, so this single free releases them all.
    std::free(symbols);
    return out;
}

std::optional<platform::Bytes> unarchivedToken(const platform::Value& stored) {
    const auto* data = stored.data();
    if (!data) return std::nullopt;
    // The default holds an archive, not the raw token. Nothing is returned unless it unpacks to
    // data.
    auto value = platform::NSKeyedUnarchiver::unarchiveObjectWithData(*data);
    if (!value || !value->data()) return std::nullopt;
    return *value->data();
}

void writeSynchronisedDefault(const platform::Value& value, const std::string& key) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(value, key);
    defaults->synchronize();
}

RemoteLinkAlert notice(const std::string& title, const std::string& message) {
    // Only the title is localised here; the message is shown as passed, so the caller must
    // localise it.
    return {platform::NSLocalizedString(title), message,
            {{platform::NSLocalizedString("OK"), RemoteLinkAlert::Style::Cancel, nullptr}}};
}

RemoteLinkAlert unlinkOptions(const std::string& message, std::function<void()> deactivate,
                              std::function<std::shared_ptr<ContextObject>()> linkedStore, std::function<void()> keep,
                              std::function<void()> remove, std::function<void()> cancel) {
    RemoteLinkAlert alert{platform::NSLocalizedString("Warning"), message, {}};
    alert.actions.push_back({platform::NSLocalizedString("Keep categories"), RemoteLinkAlert::Style::Default,
                             [deactivate = std::move(deactivate), keep = std::move(keep)] {
                                 if (deactivate) deactivate();
                                 if (keep) keep();
                             }});
    alert.actions.push_back({platform::NSLocalizedString("Remove categories"), RemoteLinkAlert::Style::Destructive,
                             [linkedStore = std::move(linkedStore), remove = std::move(remove)] {
                                 // The store is looked up when the action runs, not when the alert
                                 // is built, so a change of link in between is respected.
                                 auto store = linkedStore ? linkedStore() : nullptr;
                                 if (!store) {
                                     if (remove) remove();
                                     return;
                                 }
                                 // The follow-up waits for the removal to call back and runs
                                 // whatever its result.
                                 store->removeAllContextFilesDataWithCompletion([remove](bool) {
                                     if (remove) remove();
                                 });
                             }});
    alert.actions.push_back({platform::NSLocalizedString("Cancel"), RemoteLinkAlert::Style::Cancel,
                             [cancel = std::move(cancel)] {
                                 if (cancel) cancel();
                             }});
    return alert;
}

void disconnectThen(const std::shared_ptr<ContextObject>& linkedStore, std::function<void()> then) {
    // With no linked store there is nothing to disconnect, so the next step runs at once.
    if (!linkedStore) {
        if (then) then();
        return;
    }
    linkedStore->disconnectToRemoveServerWithCompletion([then = std::move(then)](bool disconnected) {
        // A failed disconnect is logged and ends here: the next step is not run, and the caller
        // gets no signal.
        if (!disconnected) {
            DDLogError("Unable to disconnect context from remote server!");
            return;
        }
        if (then) then();
    });
}

}  // namespace kestrin::RemoteLinkSupport
