/*
 * Checks the two steps that turn the name sent with an upload into a name for storage: taking the
 * last path component out of a Content-Disposition value, and then deciding whether that component
 * may be stored. The first step may still give a name that the second refuses.
 */
#include "backup/http/UploadFileName.h"

#include <gtest/gtest.h>

namespace {

using kestrin::UploadFileName;

TEST(UploadFileNameTest, TheLastComponentOfTheNameSent) {
    struct Case {
        const char* header;
        std::optional<std::string> name;
    };
    // An empty string means that a file name was sent but its last component is empty, while
    // nullopt means that no usable filename parameter was found. Backslashes separate folders just
    // as slashes do, and of two filename parameters the last counts.
    const std::vector<Case> cases = {
        {"form-data; name=\"file\"; filename=\"b.vqbx\"", "b.vqbx"},
        {"form-data; name=\"file\"; filename=\"C:\\x\\b.vqbx\"", "b.vqbx"},
        {"form-data; name=\"file\"; filename=\"C:\\\\x\\\\b.vqbx\"", "b.vqbx"},
        {"form-data; name=\"file\"; filename=\"/home/u/../b.vqbx\"", "b.vqbx"},
        {"form-data; name=\"file\"; filename=\"dir/\"", ""},
        {"form-data; name=\"file\"; filename=\"\"", ""},
        {"form-data; name=\"file\"; FILENAME=plain.vqbd", "plain.vqbd"},
        {"form-data; name=\"file\"; filename=\"a.vqbx\"; filename=\"z.vqbx\"", "z.vqbx"},
        {"form-data; name=\"file\"; filename*=UTF-8''x.vqbx", std::nullopt},
        {"form-data; name=\"filename=\\\"x\\\"\"", std::nullopt},
        {"form-data; name=\"file\"; filename=\"unterminated", std::nullopt},
        {"form-data; name=\"note\"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UploadFileName::fromContentDisposition(c.header), c.name) << c.header;
    }
}

TEST(UploadFileNameTest, OnlyPlainBackupNamesAreStored) {
    struct Case {
        std::string name;
        bool acceptable;
    };
    // The length limit is 255 with the extension: 250 letters and ".vqbx" pass, 251 do not. The
    // name with a zero byte is built with its length, 8, as it would otherwise end after the "a".
    const std::vector<Case> cases = {
        {"b.vqbx", true}, {"Auto 2024.vqbd", true}, {"desk.vqbz", true}, {"old.vqbu", true}, {"db.vqbk", true},
        {"", false}, {".", false}, {"..", false}, {".vqbx", false}, {"b.VQBX", false}, {"b.vqbx.sh", false},
        {"b.zip", false}, {"noextension", false}, {"a/b.vqbx", false}, {"a\\b.vqbx", false},
        {"a\nb.vqbx", false}, {std::string("a\0b.vqbx", 8), false}, {"a\x7f.vqbx", false},
        {std::string(251, 'a') + ".vqbx", false}, {std::string(250, 'a') + ".vqbx", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UploadFileName::isAcceptable(c.name), c.acceptable) << c.name;
    }
}

}  // namespace
