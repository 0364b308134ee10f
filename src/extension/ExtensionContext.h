#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace kestrin::extension {

// The request of the host as the extension's screens see it: the page's
// address that the page's preprocessing gave, and the completion that hands
// back the finalize argument (nothing on cancel). The request completes once;
// later completions are ignored.
class ExtensionContext {
public:
    using Completion = std::function<void(const std::optional<platform::Value>& finalizeArgument)>;

    ExtensionContext(std::optional<std::string> baseURI, Completion completion);

    const std::optional<std::string>& baseURI() const { return baseURI_; }
    void completeRequest(const std::optional<platform::Value>& finalizeArgument);
    bool isCompleted() const { return completed_; }

private:
    std::optional<std::string> baseURI_;
    Completion completion_;
    bool completed_ = false;
};

}  // namespace kestrin::extension
