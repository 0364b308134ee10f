#pragma once

#include <cstddef>
#include <string>

namespace zm {

// A reading position in a text, as the platform's scanner moves it for the
// markup reader: it skips no characters on its own, and it compares ignoring
// letter case (simple case folding per character).
class BBCodeScanner {
public:
    explicit BBCodeScanner(std::string text) : text_(std::move(text)) {}

    // Moves up to the next occurrence of `marker`, or to the end when there is
    // none. Answers whether it moved; `passed` (when given) receives the
    // characters it moved over.
    bool scanUpToString(const std::string& marker, std::string* passed = nullptr);
    // Moves over `marker` when it stands at the position; answers whether it did.
    bool scanString(const std::string& marker);

    bool isAtEnd() const { return position_ >= text_.size(); }
    // The byte offset of the position.
    size_t scanLocation() const { return position_; }

private:
    // The end of `marker` when it stands at byte offset `at`, else npos.
    size_t matchAt(size_t at, const std::string& marker) const;

    std::string text_;
    size_t position_ = 0;
};

}  // namespace zm
