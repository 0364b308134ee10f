// Which logins belong to the page, the search and its order, the finalize
// argument, the page's request and the pictures read from the shared cache.
#include <gtest/gtest.h>

#include <fstream>

#include "extension/ExtensionRequest.h"
#include "extension/FinalizeArgument.h"
#include "extension/SharedCacheFile.h"
#include "extension/WebLoginMatching.h"
#include "extension/WebLoginSearch.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/ReservedLoopbackPort.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using extension::ExtensionWebLogin;

// Leaves the remaining fields at their defaults; the matching and search tests set only these
// four.
ExtensionWebLogin login(const std::string& id, std::optional<std::string> title, std::optional<std::string> user,
                        std::optional<std::string> url) {
    ExtensionWebLogin result;
    result.identifier = id;
    result.title = std::move(title);
    result.login = std::move(user);
    result.url = std::move(url);
    return result;
}

// Two ports no other program holds, standing in the addresses of a table
// for "{P}" and "{Q}": the matching compares port numbers, and the numbers
// used are ones this machine leaves free.
class TwoFreePorts {
public:
    // A port of 0 counts as none. The failure is recorded here, but the test goes on, as a
    // constructor cannot end it.
    TwoFreePorts() { EXPECT_TRUE(first_.port() && second_.port()); }
    // Replaces each mark with its port number and passes an absent text through. If the first port
    // were 50123, "localhost:{P}/admin" would become "localhost:50123/admin".
    std::optional<std::string> fill(std::optional<std::string> text) const {
        if (!text) return text;
        for (const auto& [mark, port] : {std::pair{"{P}", first_.port()}, std::pair{"{Q}", second_.port()}}) {
            // Searches from the start after each replacement. This ends because the digits put in
            // can never form a mark again. The 3 in the replacement is the length of a mark.
            for (size_t at = text->find(mark); at != std::string::npos; at = text->find(mark))
                text->replace(at, 3, std::to_string(port));
        }
        return text;
    }

private:
    ReservedLoopbackPort first_;
    // Has to differ from first_, or the table row that sets {P} against {Q} would compare equal
    // ports.
    ReservedLoopbackPort second_;
};

// Both sides are reduced to the part of the host under its public suffix before they are compared,
// so accounts.example.org and MAIL.Example.ORG both become example.org.
TEST(WebLoginMatchingTest, TheRegistrableDomainOfTheHostInLowerCase) {
    const TwoFreePorts ports;
    struct Case {
        std::optional<std::string> page;
        std::optional<std::string> item;
        bool matches;
    };
    const Case cases[] = {
        {"https://accounts.example.org/signin", "example.org", true},
        {"https://accounts.example.org", "https://MAIL.Example.ORG/login", true},
        {"https://shop.example.co.uk", "https://www.example.co.uk", true},
        // Two sites under one two-label suffix are two sites.
        {"https://alpha.co.uk", "https://beta.co.uk", false},
        {"https://a.github.io", "https://b.github.io", false},
        {"http://192.168.1.20/login", "192.168.1.20", true},
        {"http://192.168.1.20/login", "192.168.1.21", false},
        {"http://localhost:{P}/", "localhost:{P}/admin", true},
        {"http://intranet/", "http://intranet/", false},
        {std::nullopt, "example.org", false},
        {"", "", false},
        {"not a url at all", "not a url at all", false},
        {"https://example.org", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto page = ports.fill(c.page);
        const auto item = ports.fill(c.item);
        SCOPED_TRACE(page.value_or("(none)") + " / " + item.value_or("(none)"));
        // A list of one login, so the sizes of the two results tell where it went.
        std::vector<ExtensionWebLogin> logins{login("A", "Item", "user", item)};
        std::vector<std::size_t> matching, others;
        // Fills the two lists with positions in logins rather than with copies.
        extension::WebLoginMatching::splitByPage(logins, page, matching, others);
        EXPECT_EQ(matching.size(), c.matches ? 1u : 0u);
        // Checking both lists shows that the login lands in exactly one of them: one that does not
        // match is still listed among the others.
        EXPECT_EQ(others.size(), c.matches ? 0u : 1u);
    }
}

// A page is offered a login of its own site: the domain as above, a scheme
// the page may be given (never an https login to a plain http page) and the
// same port (both on their scheme's standard one, or the same number).
TEST(WebLoginMatchingTest, TheSchemeAndThePortOfThePageChooseItsLogins) {
    const TwoFreePorts ports;
    struct Case {
        const char* page;
        const char* item;
        bool matches;
    };
    // An address without a port stands for its scheme's standard one, so the https page on 443
    // still gets the http login on 80, but not one on {P}. Ports are compared as numbers, which is
    // why 0{P} equals {P}. 99999 lies above the highest port, 65535, and so does not even match
    // itself. An ftp page matches ftp logins only.
    const Case cases[] = {
        // page scheme, host, port          login                                    offered
        {"http://example.org/login", "http://example.org", true},
        {"http://example.org/login", "example.org", true},  // no scheme: opened as http
        {"http://example.org/login", "https://example.org", false},
        {"http://example.org/login", "HTTPS://www.example.org", false},
        {"http://example.org:80/", "http://example.org", true},  // 80 is http's own
        {"http://example.org/", "http://example.org:80/x", true},
        {"http://example.org/", "http://example.org:{P}", false},
        {"http://example.org:{P}/", "http://example.org", false},
        {"http://example.org:{P}/", "http://example.org:{P}", true},
        {"http://example.org:{P}/", "example.org:0{P}", true},
        {"http://example.org:{P}/", "https://example.org:{P}", false},
        {"https://example.org/", "https://example.org", true},
        {"https://example.org/", "http://example.org", true},  // an https page keeps http logins
        {"https://example.org/", "example.org", true},
        {"https://example.org:443/", "https://example.org/", true},
        {"https://example.org/", "https://example.org:{P}", false},
        {"https://example.org:{P}/", "https://example.org:{P}", true},
        {"https://example.org:{P}/", "http://example.org:{P}", true},
        {"https://example.org:{P}/", "http://example.org", false},
        {"http://127.0.0.1:{P}/", "http://127.0.0.1:{Q}", false},
        {"http://127.0.0.1:{P}/", "127.0.0.1:{P}", true},
        {"http://localhost:{P}/", "http://localhost:{P}/admin", true},
        {"http://localhost:{P}/", "http://localhost/admin", false},
        {"ftp://files.example.org/", "ftp://example.org", true},
        {"ftp://files.example.org/", "http://example.org", false},
        {"http://example.org/", "ftp://example.org", false},
        {"http://example.org:99999/", "http://example.org:99999", false},  // no such port
    };
    for (const Case& c : cases) {
        // fill gives an absent value only for an absent input, so dereferencing its result is fine
        // here.
        const std::string page = *ports.fill(std::string(c.page));
        const std::string item = *ports.fill(std::string(c.item));
        SCOPED_TRACE(page + " / " + item);
        std::vector<ExtensionWebLogin> logins{login("A", "Item", "user", item)};
        std::vector<std::size_t> matching, others;
        extension::WebLoginMatching::splitByPage(logins, page, matching, others);
        EXPECT_EQ(matching.size(), c.matches ? 1u : 0u);
        EXPECT_EQ(others.size(), c.matches ? 0u : 1u);
    }
}

// A word adds one point for each of title, login and address that contains it, however often it
// occurs there. Logins without a point are left out, and equal scores keep the order of the list.
TEST(WebLoginSearchTest, WordsScoreOncePerValueAndTiesKeepTheirOrder) {
    // The expected results are positions in this list, so 0 is A and 3 is D. E has no values at
    // all and must never be found.
    const std::vector<ExtensionWebLogin> logins{
        login("A", "Bank", "bob", "https://bank.example"),
        login("B", "Mail", "mail.user", "https://mail.example"),  // "mail" in login, address and title
        login("C", "Mail archive", "bob", "https://archive.example"),
        login("D", "Post", "bob", "https://webmail.example"),
        login("E", std::nullopt, std::nullopt, std::nullopt),
    };
    struct Case {
        const char* text;
        std::vector<std::size_t> expected;
    };
    // Words match inside longer ones and in either case: "mail" finds D through webmail.example.
    // For "mail bob", B scores 3 through its three values, C scores 2 through title and login, D
    // scores 2 through address and login, and A scores 1 through its login. For the last row A has
    // 3, two for "bank" and one for "bob", while C and D have 1 each.
    const Case cases[] = {
        {"MAIL", {1, 2, 3}},
        {"mail bob", {1, 2, 3, 0}},  // B 3, C 2, D 2, A 1
        {"mail  bob", {1, 2, 3, 0}},  // the empty word between two spaces adds nothing
        {"   ", {}},
        {"mail\nbob", {}},  // a line break does not split
        {"bank\xC2\xA0" "bob", {0, 2, 3}},  // a no-break space does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(extension::WebLoginSearch::search(logins, c.text), c.expected);
    }
    // Splitting keeps the empty words at both ends; it is the search that gives them no points. A
    // tab splits like a space.
    EXPECT_EQ(extension::WebLoginSearch::words(" a\tb "), (std::vector<std::string>{"", "a", "b", ""}));
}

// The JSON is compared as text, so the order of the fields and of the keys inside them counts, not
// just their content.
TEST(FinalizeArgumentTest, LoginFirstNamesOnlyWhenKnown) {
    using extension::FinalizeArgument;
    struct Case {
        std::optional<std::string> login, loginName, password, passwordName;
        const char* json;
    };
    // A field exists only if its value does: a known name without a value adds nothing, as the
    // third and fourth cases show. A value without a name keeps its field and merely lacks "name".
    // The last case checks that a quotation mark in a value is escaped.
    const Case cases[] = {
        {"ann", "email", "pw", "pass",
         R"({"fields":[{"name":"email","value":"ann","type":"text"},{"name":"pass","value":"pw","type":"password"}]})"},
        {"ann", std::nullopt, "pw", std::nullopt,
         R"({"fields":[{"value":"ann","type":"text"},{"value":"pw","type":"password"}]})"},
        {std::nullopt, "email", "pw", std::nullopt, R"({"fields":[{"value":"pw","type":"password"}]})"},
        {std::nullopt, std::nullopt, std::nullopt, "pass", R"({"fields":[]})"},
        {"a\"b", std::nullopt, std::nullopt, std::nullopt, R"({"fields":[{"value":"a\"b","type":"text"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(FinalizeArgument::json(FinalizeArgument::make(c.login, c.loginName, c.password, c.passwordName)),
                  c.json);
    }
}

// Turns a request tree into the bytes the reader takes, so the cases can be written as values
// instead of XML.
platform::Bytes request(const platform::Value& root) {
    return platform::PropertyList::write(root, platform::PropertyList::Format::XML);
}

platform::Value attachment(const char* type, platform::Value item) {
    return platform::Value::Dictionary{{"typeIdentifier", type}, {"item", std::move(item)}};
}

// The address sits one level down, in a dictionary under the preprocessing results key, not
// directly in the item.
platform::Value results(const char* address) {
    return platform::Value::Dictionary{
        {extension::ExtensionRequest::kPreprocessingResultsKey, platform::Value::Dictionary{{"baseURI", address}}}};
}

// The search goes by type, not by content: the first attachment of the property list type decides,
// and later ones are not consulted even if it has no address.
TEST(ExtensionRequestTest, TheFirstPropertyListAttachmentGivesTheAddress) {
    using extension::ExtensionRequest;
    const char* plist = ExtensionRequest::kPropertyListType;
    struct Case {
        const char* name;
        platform::Value root;
        std::optional<std::string> address;
    };
    // In the second case the public.url attachment is passed over although it carries an address,
    // and b.example comes before c.example. In the third, c.example must not stand in for the
    // missing first address. The last case puts text where an item belongs and a number where a
    // list belongs; both have to be skipped without an error.
    const Case cases[] = {
        {"one", platform::Value::Dictionary{{"inputItems", platform::Value::Array{platform::Value::Dictionary{
                                                {"attachments", platform::Value::Array{attachment(plist, results("https://a.example"))}}}}}},
         "https://a.example"},
        {"others first, then two",
         platform::Value::Dictionary{{"inputItems",
                                      platform::Value::Array{
                                          platform::Value::Dictionary{{"attachments", platform::Value::Array{attachment("public.url", results("https://x.example"))}}},
                                          platform::Value::Dictionary{{"attachments", platform::Value::Array{attachment(plist, results("https://b.example")),
                                                                                                             attachment(plist, results("https://c.example"))}}}}}},
         "https://b.example"},
        {"first without address",
         platform::Value::Dictionary{{"inputItems", platform::Value::Array{platform::Value::Dictionary{
                                                        {"attachments", platform::Value::Array{attachment(plist, platform::Value::Dictionary{}),
                                                                                               attachment(plist, results("https://c.example"))}}}}}},
         std::nullopt},
        {"no items", platform::Value::Dictionary{}, std::nullopt},
        {"wrong shapes", platform::Value::Dictionary{{"inputItems", platform::Value::Array{platform::Value("x"), platform::Value::Dictionary{{"attachments", 3}}}}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtensionRequest::baseURIFromBytes(request(c.root)), c.address);
    }
    // Given to the reader directly, because request can only produce well-formed property lists.
    const std::string garbage = "not a property list";
    EXPECT_EQ(ExtensionRequest::baseURIFromBytes(platform::Bytes(garbage.begin(), garbage.end())), std::nullopt);
}

using SharedCacheFileTest = TestDevice;

// Puts one picture inside the cache folder and one file beside it, then tries to reach the outer
// file in several ways. A path has to lead to a file inside the folder once links and parent steps
// are followed.
TEST_F(SharedCacheFileTest, OnlyFilesInsideTheCacheFolderAreRead) {
    const auto cache = root() / "cache";
    std::filesystem::create_directories(cache / "icons");
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the first read.
    std::ofstream(cache / "icons" / "a.png") << "picture";
    std::ofstream(root() / "secret") << "secret";
    // The link itself lies in the cache folder, but its target does not.
    std::filesystem::create_symlink(root() / "secret", cache / "link");
    // The one permitted read. Without it, a reader that refused everything would pass the checks
    // below.
    EXPECT_TRUE(extension::SharedCacheFile::read(cache / "icons" / "a.png", cache));
    EXPECT_FALSE(extension::SharedCacheFile::read(root() / "secret", cache));
    // Begins with the cache folder's path, so comparing the leading text alone would accept it,
    // yet the two parent steps lead out to the file beside the folder.
    EXPECT_FALSE(extension::SharedCacheFile::read(cache / "icons" / ".." / ".." / "secret", cache));
    EXPECT_FALSE(extension::SharedCacheFile::read(cache / "link", cache));
    // The folder is not outside itself, but it is no file to read.
    EXPECT_FALSE(extension::SharedCacheFile::read(cache, cache));
    // A relative path is refused even though a file of that name exists under the cache folder; it
    // is not completed with the folder's path.
    EXPECT_FALSE(extension::SharedCacheFile::read("icons/a.png", cache));
}

}  // namespace
}  // namespace kestrin::test
