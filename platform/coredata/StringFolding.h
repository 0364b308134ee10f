#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text matching of the predicate language, shared by SQL and in-memory
// evaluation so both give the same answers. Texts are UTF-8; a malformed
// byte counts as one character of its own.
class StringFolding {
public:
    // Folds a text for comparison by the system's one rule (TextFolding):
    // `caseInsensitive` ([c]) folds case and width, `diacriticInsensitive`
    // ([d]) removes diacritics; [cd] folds as the item search does.
    static std::string fold(std::string_view text, bool caseInsensitive, bool diacriticInsensitive);

    // LIKE: `*` matches any run of characters, `?` exactly one, `\` makes the
    // next character literal; the whole text must match.
    static bool like(std::string_view text, std::string_view pattern);
};

}  // namespace platform
