#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin::extension {

// The request the host hands the extension: a property list whose
// "inputItems" is an array of items, each with an array of "attachments";
// an attachment has a "typeIdentifier" and an "item". The attachment read is
// the first, over the items in order and their attachments in order, whose
// type is the property-list type; its item is a dictionary that holds the
// page's preprocessing results, of which the page's address "baseURI" is
// taken. Any other shape gives no address (the request still runs).
class ExtensionRequest {
public:
    static constexpr const char* kInputItemsKey = "inputItems";
    static constexpr const char* kAttachmentsKey = "attachments";
    static constexpr const char* kTypeIdentifierKey = "typeIdentifier";
    static constexpr const char* kItemKey = "item";
    static constexpr const char* kPropertyListType = "public.property-list";
    static constexpr const char* kPreprocessingResultsKey = "NSExtensionJavaScriptPreprocessingResultsKey";
    static constexpr const char* kBaseURIKey = "baseURI";
    // The largest request file read.
    static constexpr std::uintmax_t kMaximumFileSize = 1024u * 1024u;

    // The page's address of a request; nothing when there is none.
    static std::optional<std::string> baseURIFromBytes(const platform::Bytes& bytes);
    static std::optional<std::string> baseURIFromFile(const std::filesystem::path& path);
};

}  // namespace kestrin::extension
