/*
 * Tests getting the main passcode back through two security questions, with the entries kept in
 * the Keychain under one service. The entries form a chain: the first question is read freely, its
 * answer opens the second question, and the answer to that opens the passcode. Older entries,
 * planted here with save() under a text key, must still be readable. An older passcode entry is
 * rewritten in the sealed form only when its passcode opens the main key file, so some tests
 * create that file first.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MainPasswordRecovery.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/security/Keychain.h"
#include "store/Vault.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

using R = MainPasswordRecovery;

// Returns the bytes as the Keychain holds them, unopened, so a test can tell the older form from
// the sealed one. Every status other than success becomes nullopt, not just a missing entry.
std::optional<std::string> rawEntry(const std::string& account) {
    platform::KeychainQuery query;
    query.service = R::kService;
    query.account = account;
    platform::KeychainItem item;
    if (platform::Keychain::SecItemCopyMatching(query, &item) != platform::errSecSuccess) return std::nullopt;
    return std::string(item.data.begin(), item.data.end());
}

class MainPasswordRecoveryTest : public test::TestDevice {
protected:
    // A main key file that the passcode opens (type "FourDigitController").
    static void makeMainKeyFile(const std::string& passcode) {
        // The type in the defaults must be the one used for the derivation below. With another
        // type, the right passcode would derive a different key and the file would not open.
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(PasswordTypes::kFourDigit),
                                                                    PasswordTypes::kPasswordTypeKey);
        auto master = MasterKeyManagement::generateKeyDataWithPassword(
            passcode, std::string(PasswordTypes::kFourDigit));
        DataKeyFactory::KeyMap keys;
        // The identifier is asked for before the file exists, since a fresh one is made only while
        // there is no key file. The random key itself does not matter, only whether the passcode
        // opens the file.
        keys.emplace(CryptoHelper::getDeviceID(), Vault::app()->dataKeys()->generateRandomKey());
        ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeys(keys, master->span(),
                                                                   DataKeyFactory::mainKeyFilePath(), nullptr));
    }
};

TEST_F(MainPasswordRecoveryTest, TwoQuestionsGiveThePasscodeBackAndWrongAnswersGiveNothing) {
    ASSERT_TRUE(R::saveEntries("9731", "First pet?", "Rex", "Town of birth?", "Lyon"));
    EXPECT_EQ(R::getFirstQuestion(), std::string("First pet?"));
    EXPECT_EQ(R::getSecondQuestionFromFirstQuestion("First pet?", "Rex"), std::string("Town of birth?"));
    EXPECT_EQ(R::getUserPasswordWithQuestion2("Town of birth?", "Lyon"), std::string("9731"));
    EXPECT_TRUE(R::verifyEntries("9731", "First pet?", "Rex", "Town of birth?", "Lyon"));

    // Answers are taken exactly: another case or a trailing space is as wrong as another town.
    for (const char* wrong : {"lyon", "Lyon ", "Paris", ""})
        EXPECT_EQ(R::getUserPasswordWithQuestion2("Town of birth?", wrong), std::nullopt) << wrong;
    // The question is part of the key as well, so losing its question mark is enough to get
    // nothing.
    EXPECT_EQ(R::getUserPasswordWithQuestion2("Town of birth", "Lyon"), std::nullopt);
    EXPECT_FALSE(R::verifyEntries("1111", "First pet?", "Rex", "Town of birth?", "Lyon"));

    // The passcode entry is sealed: neither the passcode nor the answer shows in it.
    std::optional<std::string> stored = rawEntry(R::kPasswordAccount);
    ASSERT_TRUE(stored);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(stored->rfind("v2$", 0), 0u);
    EXPECT_EQ(stored->find("9731"), std::string::npos);
    EXPECT_EQ(stored->find("Lyon"), std::string::npos);
}

TEST_F(MainPasswordRecoveryTest, LongTextKeysAreCutTo32CharactersForTheQuestionEntry) {
    const std::string question1 = "What was the name of my school?";  // answer-question: 40 characters
    const std::string answer1 = "Saint-M";
    // The answer has 7 characters, the question 31, and one character joins them: 7 + 1 + 31 = 39.
    // The first 32 of these are the key of the entry.
    ASSERT_EQ(R::textKey(answer1, question1).size(), 39u);
    ASSERT_TRUE(R::saveEntries("pw", question1, answer1, "q2", "a2"));
    // Reads the entry directly under the cut key, which proves that saveEntries() cut it; the
    // lookup below would also succeed with the uncut one.
    EXPECT_EQ(R::getValueWithEncryptionKey(R::cutTextKey(R::textKey(answer1, question1)), R::kSecondQuestionAccount),
              std::string("q2"));
    EXPECT_EQ(R::getSecondQuestionFromFirstQuestion(question1, answer1), std::string("q2"));
    EXPECT_EQ(R::cutTextKey(std::string(40, 'x')), std::string(32, 'x'));
    EXPECT_EQ(R::cutTextKey("short"), "short");
}

TEST_F(MainPasswordRecoveryTest, AnUncutLegacyKeyIsTriedSecond) {
    const std::string longKey = R::textKey("answer-number-one", "the first question here");
    // Only a key above 32 characters makes this test meaningful, because a shorter one is the same
    // cut or uncut. Here it has 17 + 1 + 23 = 41.
    ASSERT_GT(longKey.size(), 32u);
    // save() uses the key as given, so the entry lies under all 41 characters. The lookup fails
    // with the cut key and has to go on to the whole one.
    ASSERT_TRUE(R::save("second question", longKey, R::kSecondQuestionAccount));
    EXPECT_EQ(R::getSecondQuestionFromFirstQuestion("the first question here", "answer-number-one"),
              std::string("second question"));
}

TEST_F(MainPasswordRecoveryTest, SetUpWithoutQuestionsStoresTheEmptyText) {
    ASSERT_TRUE(R::saveEntries("4321", "", "", "", ""));
    EXPECT_EQ(R::getFirstQuestion(), std::string());
    EXPECT_EQ(R::getSecondQuestionFromFirstQuestion("", ""), std::string());
    // The answer is the empty text and not "4321": without questions the passcode cannot be had
    // back by leaving the answers empty. It is not nullopt either, which stands for an entry that
    // is absent or does not open.
    EXPECT_EQ(R::getUserPasswordWithQuestion2("", ""), std::string());
    EXPECT_TRUE(R::verifyEntries("4321", "", "", "", ""));
}

TEST_F(MainPasswordRecoveryTest, AnOlderPasscodeEntryIsReadOnceAndSealed) {
    // The key file must open with the same passcode as the entry, or the entry would be read but
    // never sealed, as the next test shows.
    makeMainKeyFile("5555");
    ASSERT_TRUE(R::save("5555", R::cutTextKey(R::textKey("Lyon", "Town?")), R::kPasswordAccount));
    // The older form contains no '$', while a sealed entry starts with "v2$"; the checks below
    // tell them apart by this.
    ASSERT_EQ(rawEntry(R::kPasswordAccount)->find('$'), std::string::npos);

    // A wrong answer neither reads nor rewrites it.
    EXPECT_EQ(R::getUserPasswordWithQuestion2("Town?", "Paris"), std::nullopt);
    EXPECT_EQ(rawEntry(R::kPasswordAccount)->find('$'), std::string::npos);

    // The first right answer both returns the passcode and rewrites the entry. The second call
    // then has to get the same passcode from the sealed form.
    EXPECT_EQ(R::getUserPasswordWithQuestion2("Town?", "Lyon"), std::string("5555"));
    EXPECT_EQ(rawEntry(R::kPasswordAccount)->rfind("v2$", 0), 0u);
    EXPECT_EQ(R::getUserPasswordWithQuestion2("Town?", "Lyon"), std::string("5555"));
}

TEST_F(MainPasswordRecoveryTest, AnOlderEntryThatDoesNotOpenTheVaultIsNotRewritten) {
    makeMainKeyFile("5555");
    // An entry holding some other text: still answered as read, never
    // turned into a sealed entry that would look trustworthy.
    ASSERT_TRUE(R::save("1212", R::cutTextKey(R::textKey("Lyon", "Town?")), R::kPasswordAccount));
    // The vault opens with 5555, not 1212, so the entry stays in its older form.
    EXPECT_EQ(R::getUserPasswordWithQuestion2("Town?", "Lyon"), std::string("1212"));
    EXPECT_EQ(rawEntry(R::kPasswordAccount)->find('$'), std::string::npos);
}

TEST_F(MainPasswordRecoveryTest, SnapshotPutsTheEntriesBack) {
    ASSERT_TRUE(R::saveEntries("1111", "q1", "a1", "q2", "a2"));
    R::Snapshot before = R::snapshot();
    // Questions, answers and passcode all change, so a value that restore() missed could not pass
    // for the old one.
    ASSERT_TRUE(R::saveEntries("2222", "Q1", "A1", "Q2", "A2"));
    ASSERT_TRUE(R::restore(before));
    EXPECT_EQ(R::getFirstQuestion(), std::string("q1"));
    EXPECT_EQ(R::getUserPasswordWithQuestion2("q2", "a2"), std::string("1111"));

    // Entries that were absent are removed again.
    platform::KeychainQuery all;
    all.service = R::kService;
    // The query names a service but no account, so it covers all the recovery entries at once. The
    // snapshot taken next records their absence, and restoring it has to delete what was saved
    // since, not just leave it alone.
    ASSERT_EQ(platform::Keychain::SecItemDelete(all), platform::errSecSuccess);
    R::Snapshot empty = R::snapshot();
    ASSERT_TRUE(R::saveEntries("3333", "q1", "a1", "q2", "a2"));
    ASSERT_TRUE(R::restore(empty));
    EXPECT_EQ(R::getFirstQuestion(), std::nullopt);
    EXPECT_EQ(rawEntry(R::kPasswordAccount), std::nullopt);
}

}  // namespace
}  // namespace kestrin
