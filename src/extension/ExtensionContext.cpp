/*
 * Hands a request's first finish to the completion, marking it done beforehand so that a nested
 * call returns at once.
 */
#include "extension/ExtensionContext.h"

namespace kestrin::extension {

ExtensionContext::ExtensionContext(std::optional<std::string> baseURI, Completion completion)
    : baseURI_(std::move(baseURI)), completion_(std::move(completion)) {}

void ExtensionContext::completeRequest(const std::optional<platform::Value>& finalizeArgument) {
    if (completed_) return;
    completed_ = true;
    if (completion_) completion_(finalizeArgument);
}

}  // namespace kestrin::extension
