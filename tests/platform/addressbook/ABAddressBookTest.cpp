/*
 * Checks the address book against vCard files that each test writes into the book's folder on a
 * test device. One test covers which files are read and in what order, the other how the access
 * setting decides between people and an error. The answer to an access request arrives through a
 * callback, so the test waits for it before reading.
 */
#include "platform/addressbook/ABAddressBook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "tests/support/SettleUntil.h"
#include "tests/support/TestDevice.h"

namespace platform {
namespace {

class ABAddressBookTest : public kestrin::test::TestDevice {
protected:
    void writeCard(const std::string& file, const std::string& text) {
        std::filesystem::create_directories(ABAddressBook::folder());
        std::ofstream(ABAddressBook::folder() / file, std::ios::binary) << text;
    }
    // Flattens the addresses person by person, so one comparison checks both the order of the
    // files and what was read from them.
    std::vector<std::string> allMails(const std::vector<ABRecord>& people) {
        std::vector<std::string> mails;
        for (const auto& person : people) mails.insert(mails.end(), person.emails.begin(), person.emails.end());
        return mails;
    }
};

TEST_F(ABAddressBookTest, FilesAreReadInNameOrderAndOtherFilesIgnored) {
    // b is written before a, so the result shows the order of names and not of writing. The
    // upper-case ending of a.VCF must be accepted too.
    writeCard("b.vcf", "BEGIN:VCARD\nEMAIL:second@example.org\nEND:VCARD\n");
    writeCard("a.VCF", "BEGIN:VCARD\nEMAIL:first@example.org\nEND:VCARD\n");
    writeCard("notes.txt", "BEGIN:VCARD\nEMAIL:never@example.org\nEND:VCARD\n");
    // A damaged file keeps what can be read and does not stop the others.
    writeCard("c.vcf", "BEGIN:VCARD\nEMAIL:third@example.org\nEND:VCARD\nBEGIN:VCARD\nEMAIL:cut");
    Error error;
    const auto people = ABAddressBook::create()->copyArrayOfAllPeople(&error);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(allMails(people), (std::vector<std::string>{"first@example.org", "second@example.org", "third@example.org"}));
}

TEST_F(ABAddressBookTest, AccessFollowsTheDeviceSettings) {
    writeCard("a.vcf", "BEGIN:VCARD\nEMAIL:first@example.org\nEND:VCARD\n");
    struct Case {
        ABAuthorizationStatus status;
        bool answer;
        bool granted;
    };
    // The answer counts only while the status is NotDetermined. The fixed statuses are paired with
    // the opposite answer, so mixing up the two would show.
    for (const auto& c : {Case{ABAuthorizationStatus::Authorized, false, true},
                          Case{ABAuthorizationStatus::Denied, true, false},
                          Case{ABAuthorizationStatus::Restricted, true, false},
                          Case{ABAuthorizationStatus::NotDetermined, true, true},
                          Case{ABAuthorizationStatus::NotDetermined, false, false}}) {
        ASSERT_TRUE(ABAddressBook::setAuthorizationStatus(c.status, c.answer));
        auto book = ABAddressBook::create();
        // -1 means that no answer has come yet.
        std::atomic<int> answer{-1};
        std::optional<Error> error;
        book->requestAccessWithCompletion([&](bool granted, std::optional<Error> e) {
            // The error is stored before the answer, because setting the answer ends the wait and
            // lets the test read the error.
            error = std::move(e);
            answer = granted ? 1 : 0;
        });
        ASSERT_TRUE(kestrin::test::settleUntil([&] { return answer != -1; }));
        EXPECT_EQ(answer == 1, c.granted);
        EXPECT_EQ(error.has_value(), !c.granted);
        Error readError;
        const auto people = book->copyArrayOfAllPeople(&readError);
        EXPECT_EQ(people.empty(), !c.granted);
        EXPECT_EQ(readError.code, c.granted ? 0 : ABAddressBook::kErrorAccessDenied);
        // The system's picker reads the people whatever the app may do.
        EXPECT_EQ(ABAddressBook::readAllPeople().size(), 1u);
    }
}

}  // namespace
}  // namespace platform
