/*
 * Runs a table of query strings through SearchQuery, comparing the parsed terms in order and then
 * two whole-query flags. The flags have no table column: the loop derives them from the expected
 * kinds, so a new row needs only its text and terms.
 */
#include <gtest/gtest.h>

#include "items/SearchQuery.h"

namespace kestrin::test {
namespace {

using Kind = SearchQuery::Kind;

TEST(SearchQuery, ReadsTermsKindsAndWhatEachCompares) {
    struct Expected {
        // Lowercased with accents and prefix kept, so "Crème" gives "crème".
        std::string text;
        Kind kind;
        // Accents are folded here and filter prefixes dropped, even repeated ones: "kind:kind:x"
        // leaves "x".
        std::string argument;
    };
    struct Case {
        std::string text;
        std::vector<Expected> terms;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"   ", {}},
        {"Crème", {{"crème", Kind::Plain, "creme"}}},
        {" kind:PDF  favorite:Yes ", {{"kind:pdf", Kind::Kind, "pdf"}, {"favorite:yes", Kind::Favorite, "yes"}}},
        {"kind: cat: favorite:", {{"kind:", Kind::Plain, "kind:"}, {"cat:", Kind::Plain, "cat:"},
                                  {"favorite:", Kind::Plain, "favorite:"}}},  // a bare prefix is a word
        {"cat:My kind:kind:x *", {{"cat:my", Kind::Category, "my"}, {"kind:kind:x", Kind::Kind, "x"},
                                  {"*", Kind::Every, ""}}},
        {"bank BANK", {{"bank", Kind::Plain, "bank"}, {"bank", Kind::Plain, "bank"}}},
        {"kind:PDF kind:jpg", {{"kind:pdf", Kind::Kind, "pdf"}, {"kind:jpg", Kind::Kind, "jpg"}}},
    };
    for (const auto& c : cases) {
        const SearchQuery query(c.text);
        // Must stop the test on a mismatch, since the loop below indexes terms() by the expected
        // count.
        ASSERT_EQ(query.terms().size(), c.terms.size()) << c.text;
        bool plain = false;
        // Without this start value, an empty query would count as file-kind only.
        bool fileKinds = !c.terms.empty();  // terms, every one a file-kind filter
        for (size_t i = 0; i < c.terms.size(); ++i) {
            EXPECT_EQ(query.terms()[i].text, c.terms[i].text) << c.text;
            EXPECT_EQ(query.terms()[i].kind, c.terms[i].kind) << c.text;
            EXPECT_EQ(query.terms()[i].argument, c.terms[i].argument) << c.text;
            plain = plain || c.terms[i].kind == Kind::Plain;
            fileKinds = fileKinds && c.terms[i].kind == Kind::Kind;
        }
        EXPECT_EQ(query.hasPlainTerm(), plain) << c.text;
        EXPECT_EQ(query.isFileKindOnly(), fileKinds) << c.text;
    }
}

}  // namespace
}  // namespace kestrin::test
