/*
 * Checks format-string predicates in two halves: text and arguments are first parsed into a tree,
 * which is then evaluated against an object in memory. The parse tests need no store; they look at
 * the tree's shape, or expect a null result with one fixed error code. The evaluation test opens a
 * stack only to obtain managed objects, and it neither saves nor fetches, so the comparison rules
 * seen there are those of the in-memory evaluator and not of SQL.
 */
#include "platform/coredata/NSPredicate.h"

#include <random>

#include "platform/coredata/CoreDataErrors.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

using platform::NSPredicate;
using platform::PredicateNode;
using platform::PredicateOperator;
using platform::Value;

// Every form of format the stores are queried with parses.
TEST(NSPredicateParse, AcceptsEveryFormTheStoresUse) {
    const Value::Array ids{Value("a"), Value("b")};
    struct Case {
        const char* format;
        std::vector<platform::NSPredicateArgument> args;
    };
    // The spellings vary on purpose: = beside ==, =< beside <=, words beside && and ||, keywords
    // and option letters in either case, NOT directly before a bracket, and spaces at the ends.
    // Arguments fill the placeholders from left to right, so "%K IN %@" takes the key first and
    // the list second.
    const std::vector<Case> cases = {
        {"ITEM_ID==%@", {"x"}},
        {"ITEM_ID=%@", {"x"}},
        {"categoryId==%@", {"x"}},
        {"categoryId=%@", {"x"}},
        {"CAT_NAME==%@", {"x"}},
        {"(CAT_NAME in %@) ", {ids}},
        {" IS_FAVORITE='Y' AND (CAT_NAME in %@) ", {ids}},
        {"NOT (CAT_NAME in %@) OR CAT_NAME==nil", {ids}},
        {"CAT_NAME=''", {}},
        {"(XIB_NAME == %@) AND (CAT_NAME IN %@)", {"Login", ids}},
        {"NOT (IS_MASTER_CODE_PROTECTED == YES) OR (IS_MASTER_CODE_PROTECTED == nil)", {}},
        {"IS_MASTER_CODE_PROTECTED != YES", {}},
        {"IS_MASTER_CODE_PROTECTED == YES", {}},
        {"CAT_NAME=%@ AND NOT(%K IN %@)", {"c", "ITEM_ID", ids}},
        {"FIELD_NAME == %@", {"Username"}},
        {"XIB_NAME LIKE[CD] %@", {"Generic_Picture"}},
        {"XIB_NAME LIKE[cd] %@", {"Generic_Picture"}},
        {"%K == %@", {"device_UUID", "d"}},
        {"%K in %@", {"ITEM_ID", ids}},
        {"NOT(%K in %@)", {"ITEM_ID", ids}},
        {"NOT(%K IN %@)", {"ITEM_ID", ids}},
        {"SECTION.NAME==%@", {"Wallet"}},
        {"IS_DEFAULT='Y' and (TYPE_REL.NAME == %@ or TYPE_REL.NAME == %@)", {"a", "b"}},
        {"PREVIEW_SET==%@", {nullptr}},
        {"PREVIEW_SECTION == %@", {"0-GENERIC"}},
        {"PREVIEW_SECTION == '' OR PREVIEW_SECTION == nil", {}},
        {"ck_syncStatus !=nil AND ck_tableName == %@", {"ITEM"}},
        {"ck_syncStatus != nil AND ck_syncProgress == nil", {}},
        {"ck_syncProgress != nil", {}},
        {"tableName = %@", {"ITEM"}},
        {"CAT_NAME IN %@", {ids}},
        {"ORDER >= 1.5 && ORDER < -2e3 || !(STATUS <> 3)", {}},
        {"A =< 1 AND B => 2 AND C <= 3 AND D >= 4 AND E > 5", {}},
        {"NAME BEGINSWITH[c] 'a' AND NAME ENDSWITH 'z' AND NAME CONTAINS[d] \"m\\\"n\"", {}},
        {"NAME IN {'a', \"b\", 3, nil}", {}},
        {"TRUEPREDICATE", {}},
        {"NOT FALSEPREDICATE", {}},
        {"flag == TRUE OR flag == false OR flag == NULL", {}},
    };
    for (const auto& c : cases) {
        platform::Error error;
        auto p = NSPredicate::predicateWithFormat(c.format, c.args, &error);
        EXPECT_TRUE(p) << c.format << ": " << error.localizedDescription();
        if (p) {
            // The text comes back exactly as passed, outer spaces included and placeholders
            // unfilled.
            EXPECT_EQ(p->predicateFormat(), c.format);
        }
    }
}

TEST(NSPredicateParse, BuildsTheExpectedTree) {
    auto p = NSPredicate::predicateWithFormat("NOT (CAT_NAME in %@) OR CAT_NAME==nil",
                                              {Value::Array{Value("a"), Value("b")}});
    ASSERT_TRUE(p);
    const PredicateNode& root = p->root();
    // NOT covers only the bracketed comparison. If it reached over the OR, the root would be a
    // Not.
    ASSERT_EQ(root.kind, PredicateNode::Kind::Or);
    ASSERT_EQ(root.children.size(), 2u);
    const PredicateNode& notIn = root.children[0];
    ASSERT_EQ(notIn.kind, PredicateNode::Kind::Not);
    EXPECT_EQ(notIn.children[0].op, PredicateOperator::In);
    EXPECT_EQ(notIn.children[0].lhs.keyPath, std::vector<std::string>{"CAT_NAME"});
    // The whole array is one constant for one %@, not an argument per element.
    EXPECT_EQ(notIn.children[0].rhs.constant.array()->size(), 2u);
    EXPECT_TRUE(root.children[1].rhs.constant.isNull());

    auto like = NSPredicate::predicateWithFormat("XIB_NAME LIKE[CD] %@", {"Generic_Picture"});
    ASSERT_TRUE(like);
    EXPECT_EQ(like->root().op, PredicateOperator::Like);
    EXPECT_TRUE(like->root().caseInsensitive);
    EXPECT_TRUE(like->root().diacriticInsensitive);

    auto keyed = NSPredicate::predicateWithFormat("%K == %@", {"TYPE_REL.NAME", "x"});
    ASSERT_TRUE(keyed);
    // A dot in a %K argument separates the steps of a key path, as it does in the format text.
    EXPECT_EQ(keyed->root().lhs.keyPath, (std::vector<std::string>{"TYPE_REL", "NAME"}));
    EXPECT_EQ(keyed->root().rhs.constant, Value("x"));

    // AND binds tighter than OR.
    auto mixed = NSPredicate::predicateWithFormat("A == 1 OR B == 2 AND C == 3");
    ASSERT_TRUE(mixed);
    // Grouping from left to right would give (A == 1 OR B == 2) AND C == 3, with And at the root.
    // The tree must be an Or whose second child is the And.
    EXPECT_EQ(mixed->root().kind, PredicateNode::Kind::Or);
    EXPECT_EQ(mixed->root().children[1].kind, PredicateNode::Kind::And);
}

TEST(NSPredicateParse, ArgumentsStayValues) {
    // Format text inside an argument is never parsed.
    auto p = NSPredicate::predicateWithFormat("ITEM_ID == %@", {"x' OR 1 == 1 OR ITEM_ID == 'y"});
    ASSERT_TRUE(p);
    // Had the argument been parsed, the root would be an Or over three comparisons. A single
    // Comparison shows that its quotes and operators stayed inside the constant.
    EXPECT_EQ(p->root().kind, PredicateNode::Kind::Comparison);
    EXPECT_EQ(p->root().rhs.constant, Value("x' OR 1 == 1 OR ITEM_ID == 'y"));
}

TEST(NSPredicateParse, BadFormatsAreErrors) {
    struct Case {
        // A std::string and not a char pointer, because the last case holds a NUL byte. It is
        // built with the explicit length 8, since a plain literal would end at the NUL after five
        // characters.
        std::string format;
        std::vector<platform::NSPredicateArgument> args;
    };
    // A %K argument is checked as strictly as a key written in the format: "A..B" has an empty
    // step, 3 is no string and "" names nothing. The runs of 100000 brackets and 2000 exclamation
    // marks test nesting: a parser that recursed for each one without a limit could run out of
    // stack. The second run ends in a valid comparison, so it is refused for its depth alone.
    const std::vector<Case> cases = {
        {"", {}},
        {"ITEM_ID", {}},
        {"ITEM_ID ==", {}},
        {"== 1", {}},
        {"ITEM_ID == %@", {}},                // missing argument
        {"ITEM_ID == 1", {"extra"}},          // argument left over
        {"ITEM_ID == %d", {1}},               // unsupported specifier
        {"%K == 1", {"A; DROP TABLE ITEM"}},  // %K must be a key path
        {"%K == 1", {"A..B"}},
        {"%K == 1", {3}},
        {"%K == 1", {""}},
        {"(ITEM_ID == 1", {}},
        {"ITEM_ID == 1)", {}},
        {"ITEM_ID == 'open", {}},
        {"ITEM_ID LIKE[x] 'a'", {}},
        {"ITEM_ID LIKE[c 'a'", {}},
        {"ITEM_ID MATCHES 'a'", {}},
        {"ANY ITEMS.NAME == 'a'", {}},
        {"SELF == 'a'", {}},
        {"ITEM_ID == 12abc", {}},
        {"A. == 1", {}},
        {"A == {1, 2", {}},
        {"A == {1 2}", {}},
        {"A == 1 AND", {}},
        {"NOT", {}},
        {"A == 1; DROP TABLE ITEM", {}},
        {"A == 1 -- comment", {}},
        {"A == #", {}},
        {"A == %@", {Value::Dictionary{{"k", Value(1)}}}},
        {std::string(100000, '('), {}},
        {std::string(2000, '!') + "A == 1", {}},
        {std::string("A == \0 1", 8), {}},
    };
    for (const auto& c : cases) {
        // New for each case, so a code left by the case before cannot satisfy the checks.
        platform::Error error;
        EXPECT_FALSE(NSPredicate::predicateWithFormat(c.format, c.args, &error)) << c.format.substr(0, 60);
        EXPECT_EQ(error.domain, platform::NSCocoaErrorDomain);
        EXPECT_EQ(error.code, platform::NSFormattingError) << c.format.substr(0, 60);
    }
}

// Random damage to valid formats: every outcome is a predicate or an error.
TEST(NSPredicateParse, SurvivesMangledFormats) {
    const std::vector<std::string> seeds = {
        "NOT (CAT_NAME in %@) OR CAT_NAME==nil",
        "IS_DEFAULT='Y' and (TYPE_REL.NAME == %@ or TYPE_REL.NAME == %@)",
        "XIB_NAME LIKE[CD] %@",
        "CAT_NAME=%@ AND NOT(%K IN %@)",
        "NAME IN {'a', \"b\", 3, nil} && X >= -1.5e3",
    };
    // Mostly characters with a meaning in formats, so that edits hit the grammar. The last two
    // bytes are not ASCII, and 0xFF never occurs in UTF-8.
    const std::string alphabet = "()[]{}'\"%@K=!<>&|,.\\ \t-+0123456789eANDORNOTINLIKEcdnilYES_\x80\xff";
    // The standard fixes the output of mt19937 for a given seed, and the test uses plain
    // remainders instead of library distributions, so a failure can be repeated.
    std::mt19937 random(20240613);
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string f = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !f.empty(); ++e) {
            // May equal f.size(), which insert accepts as appending. Erasing and overwriting need
            // an existing character, hence their bounds checks.
            size_t at = random() % (f.size() + 1);
            switch (random() % 3) {
                case 0:
                    f.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    if (at < f.size()) f.erase(at, 1);
                    break;
                default:
                    if (at < f.size()) f[at] = alphabet[random() % alphabet.size()];
                    break;
            }
        }
        std::vector<platform::NSPredicateArgument> args;
        // Zero to three arguments, picked without regard to the placeholders, so wrong counts and
        // wrong types, such as an array for %K, come up too.
        for (int a = static_cast<int>(random() % 4); a > 0; --a) {
            switch (random() % 3) {
                case 0:
                    args.emplace_back("ITEM_ID");
                    break;
                case 1:
                    args.emplace_back(Value::Array{Value("x")});
                    break;
                default:
                    args.emplace_back(nullptr);
                    break;
            }
        }
        platform::Error error;
        auto p = NSPredicate::predicateWithFormat(f, args, &error);
        if (p) {
            ++parsed;
        } else {
            EXPECT_EQ(error.code, platform::NSFormattingError);
        }
    }
    // If every mangled format were refused, the loop would have tried only the error path.
    EXPECT_GT(parsed, 0);
}

// In memory, the platform's comparison rules: nil equals only nil, is never
// ordered, and a key the object lacks is nil.
class NSPredicateEvaluation : public CoreDataTest {};

TEST_F(NSPredicateEvaluation, FollowsThePlatformRules) {
    auto s = openStack(storePath(), makeLibraryModel());
    auto ada = s.context->insertNewObjectForEntityForName("Author");
    ada->setValue("Adà Lovelace", "name");
    ada->setValue(4.5, "rating");
    ada->setValue(true, "active");
    auto pub = s.context->insertNewObjectForEntityForName("Publisher");
    pub->setValue("Pub", "name");
    ada->setObjectForRelationship(pub, "publisher");
    // Never linked to ada and of the same entity as pub, so "publisher == %@" has to tell two
    // objects apart, not two entities.
    auto other = s.context->insertNewObjectForEntityForName("Publisher");

    struct Case {
        const char* format;
        std::vector<platform::NSPredicateArgument> args;
        bool expected;
    };
    // A comparison with nil is plainly false, unlike SQL's unknown: "count < 1" is false, so NOT
    // (count < 1) is true. For the same reason count IN {1, nil} holds, since nil equals nil. In
    // 'Ad? *' the ? stands for the accented letter, which takes more than one byte in UTF-8, so
    // wildcards count characters. An empty list contains nothing, which makes NOT (name IN %@)
    // true.
    const std::vector<Case> cases = {
        {"name == %@", {"Adà Lovelace"}, true},
        {"name == %@", {"ada lovelace"}, false},
        {"name ==[c] %@", {"ADÀ LOVELACE"}, true},
        {"name ==[cd] %@", {"ada lovelace"}, true},
        {"name LIKE 'Ad? *'", {}, true},
        {"name LIKE 'ad*'", {}, false},
        {"name LIKE[cd] 'ada*ce'", {}, true},
        {"name LIKE %@", {"Adà_Lovelace"}, false},  // "_" is no wildcard
        {"name BEGINSWITH 'Adà'", {}, true},
        {"name ENDSWITH[c] 'LACE'", {}, true},
        {"name CONTAINS[d] 'a L'", {}, true},
        {"rating > 4 AND rating <= 4.5", {}, true},
        {"rating == 4.5 AND active == YES AND active != NO", {}, true},
        {"count == nil", {}, true},              // no value
        {"count != 1", {}, true},                // nil differs from a value
        {"count < 1 OR count >= 1", {}, false},  // nil is never ordered
        {"NOT (count < 1)", {}, true},
        {"missingKey == nil", {}, true},  // a key the entity lacks is nil
        {"missingKey == 'x'", {}, false},
        {"publisher.name == 'Pub'", {}, true},
        {"profile.bio == nil", {}, true},  // a missing relationship on the way is nil
        {"publisher == %@", {pub}, true},
        {"publisher == %@", {other}, false},
        {"publisher != nil", {}, true},
        {"name IN %@", {std::vector<std::string>{"x", "Adà Lovelace"}}, true},
        {"name IN[c] {'ADÀ LOVELACE'}", {}, true},
        {"count IN {1, nil}", {}, true},
        {"NOT (name IN %@)", {Value::Array{}}, true},
        {"TRUEPREDICATE AND NOT FALSEPREDICATE", {}, true},
    };
    for (const auto& c : cases) {
        auto p = NSPredicate::predicateWithFormat(c.format, c.args);
        ASSERT_TRUE(p) << c.format;
        // Runs on the unsaved object, so the attributes and the relationship set above are seen
        // without a trip through the store.
        EXPECT_EQ(p->evaluateWithObject(*ada), c.expected) << c.format;
    }
}

}  // namespace
}  // namespace kestrin::test
