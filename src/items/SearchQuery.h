#pragma once

#include <string>
#include <vector>

namespace kestrin {

// A search text read once for a whole search: its terms (the pieces between
// single spaces, trimmed and lower-cased; empty pieces skipped; a term may
// come twice), each with its kind and what the matching compares. A filter
// prefix counts only with something after it: a bare "kind:" is a plain word.
class SearchQuery {
public:
    enum class Kind { Kind, Favorite, Every, Category, Plain };
    struct Term {
        std::string text;  // the term as the hits name it
        Kind kind;
        // Kind: the file kind; Favorite: "yes" or "no" (or another answer);
        // Category: the wanted part of a category name; Plain: the folded word.
        std::string argument;
    };

    explicit SearchQuery(const std::string& text);

    const std::vector<Term>& terms() const { return terms_; }
    // Whether some term is a plain word (the only kind that reads titles and values).
    bool hasPlainTerm() const;
    // Whether there are terms and every one is a file-kind filter ("kind:").
    bool isFileKindOnly() const;

private:
    std::vector<Term> terms_;
};

}  // namespace kestrin
