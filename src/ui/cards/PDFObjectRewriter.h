#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/cards/PDFTokenizer.h"

namespace kestrin {

// Rewrites the body of one PDF object (what follows "N G obj") for an
// encrypted copy: each string becomes the hex form of its encryption, every
// other token is kept, and the top dictionary of a stream loses its /Length,
// which the caller writes again with the length of the encrypted data. The
// catalog gets the extension entry that AES-256 asks for. Objects the copy
// cannot carry object by object (cross-reference and object streams) are
// refused as unsupported. Nesting is bounded.
class PDFObjectRewriter {
public:
    static constexpr size_t kMaxDepth = 64;

    enum class Outcome { EndObj, Stream, Incomplete, Malformed, Unsupported, CipherFailed };
    // A stream's length: the byte count itself, or the number of the object that holds it.
    struct Length {
        bool indirect = false;
        uint64_t value = 0;
    };
    struct Result {
        Outcome outcome = Outcome::Malformed;
        // Stream only: where its data starts in the tokenizer's input.
        size_t streamDataStart = 0;
        std::optional<Length> length;
        // Stream only: where " /Length N" goes in the output (before the top dictionary's close).
        size_t lengthInsertAt = 0;
    };
    // Answers the encrypted bytes of a string, or nothing when the cipher fails.
    using StringCipher = std::function<std::optional<std::string>(std::string_view clear)>;

    // Reads tokens from `tokens` up to "endobj" or "stream" (and the end of
    // line after it) and appends the rewritten body to `out`.
    static Result rewrite(PDFTokenizer& tokens, const StringCipher& encrypt, bool isCatalog, std::string& out);

    // The extension entry written at the start of the catalog.
    static constexpr const char* kCatalogExtension =
        "/Extensions << /ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >> >>";

    static bool isUnsigned(std::string_view text);
};

}  // namespace kestrin
