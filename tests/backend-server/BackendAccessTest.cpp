// What a stranger who holds a share's link (its identifier and a recipient's
// address) can do with it, and what the sender's write secret and a
// recipient's proof of the access key allow.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/backend-server/BackendClientTest.h"

namespace kestrin::test {
namespace {

using platform::BackendCredential;

// Adds to the client fixture what these tests need to look behind the server's answers: its outbox
// and its files on disk, and calls whose credential is chosen apart from the one a share object
// holds.
class BackendAccessTest : public BackendClientTest {
protected:
    static std::filesystem::path outbox() { return platform::DeviceFolder::cloud() / "backend" / "outbox"; }
    // A missing folder counts as no mails, since the outbox need not exist before the first one is
    // sent.
    static size_t mailsInOutbox() {
        const auto names = platform::NSFileManager::contentsOfDirectoryAtPath(outbox());
        return names ? names->size() : 0;
    }
    // An unreadable file gives an empty string, in which any search for text fails. A test that
    // expects text to be absent must first make sure that something was read.
    static std::string textOf(const std::filesystem::path& path) {
        const auto bytes = platform::NSFileManager::contentsAtPath(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // The credential is an argument of its own, so a test can use the sender's share object and
    // still call as somebody else.
    Outcome mail(const std::shared_ptr<platform::BackendObject>& share, const std::string& to,
                 const Credential& credential) {
        return call("sendMailsToReceivers", {{"mail", to}, {"objectID", share->objectId()}}, credential);
    }
    // A stranger's copy of the share, as anyone fetches it from the link, with the credential set.
    std::shared_ptr<platform::BackendObject> strangersCopy(const std::string& id, const Credential& credential) {
        // Fetched without a credential, so making the copy never uses up a try even when a wrong
        // proof is set on it afterwards. The object carries the credential into its later saves.
        // The result is null if the fetch fails.
        auto copy = fetch(id).first;
        EXPECT_TRUE(copy);
        if (copy) copy->setCredential(credential);
        return copy;
    }
};

TEST_F(BackendAccessTest, AStrangerWithTheLinkChangesMailsAndRemovesNothing) {
    auto share = savedShare({"bob@example.com"}, 60);
    const std::string id = share->objectId();
    const auto writer = share->credential();
    ASSERT_TRUE(writer && writer->kind == BackendCredential::Kind::WriteSecret);
    const Credential noCredential;
    // Has the right form, 64 lower-case hex characters, but the wrong value. It therefore passes
    // the check of the form and is refused as forbidden, not as malformed.
    const Credential guessedSecret = BackendCredential::writeSecret(std::string(64, 'a'));

    struct Case {
        const char* what;
        std::function<void(platform::BackendObject&)> change;
    };
    // The changes cover setting a field, removing one and adding to a list, as each reaches the
    // server as a different kind of operation.
    const Case changes[] = {
        {"recipients", [](auto& r) { r.setObject(std::vector<std::string>{"eve@example.com"}, "receiversMails"); }},
        {"mail's HTML", [](auto& r) { r.setObject("<a href=\"https://evil.example\">Open</a>", "senderMessage"); }},
        {"subject", [](auto& r) { r.setObject("Your bank", "subject"); }},
        {"package unlinked", [](auto& r) { r.removeObjectForKey("vqis"); }},
        {"time to live", [](auto& r) { r.setObject(1, "timeToLive"); }},
        {"a receipt", [](auto& r) { r.addUniqueObject("bob@example.com", "alreadySent"); }},
    };
    for (const auto& credential : {noCredential, guessedSecret}) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.what) + (credential ? " with a guessed secret" : " without a credential"));
            // A fresh copy for each of the 2 x 6 = 12 attempts, so that a save carries one change
            // only and a refusal can be laid to that change.
            auto copy = strangersCopy(id, credential);
            ASSERT_TRUE(copy);
            c.change(*copy);
            const Outcome saved = save(copy);
            EXPECT_FALSE(saved.succeeded);
            EXPECT_EQ(saved.code(), platform::kBackendErrorForbidden);
        }
        SCOPED_TRACE(credential ? "with a guessed secret" : "without a credential");
        // One address is a recipient and the other is not, yet both get the same answer: without
        // the right credential the server does not tell who is on the list.
        for (const char* to : {"bob@example.com", "eve@example.com"}) {
            EXPECT_EQ(mail(share, to, credential).code(), platform::kBackendErrorForbidden) << to;
        }
        const Outcome removed = call(
            "removeFileDownloaded", {{"senderRequestId", id}, {"alreadySent", {"bob@example.com"}}}, credential);
        EXPECT_EQ(removed.code(), platform::kBackendErrorForbidden);
        const auto [data, downloaded] = download(share->fileForKey("vqis"), credential);
        EXPECT_TRUE(data.empty());
        EXPECT_EQ(downloaded.code(), platform::kBackendErrorForbidden);
    }
    // A credential that is not 64 lower-case hex characters is refused as such.
    const auto [none, malformed] = fetch(id, BackendCredential::writeSecret(std::string(64, 'A')));
    EXPECT_EQ(malformed.code(), platform::kBackendErrorInvalidAnswer);
    EXPECT_EQ(malformed.message(), "A credential must be 64 lower-case hex characters.");

    // Nothing changed, nothing was mailed, the package is whole.
    EXPECT_EQ(mailsInOutbox(), 0u);
    // Read with the write secret, because the public copy leaves out the subject, the message and
    // the time to live compared here.
    auto now = fetch(id, writer).first;
    ASSERT_TRUE(now);
    EXPECT_EQ(now->objectForKey("receiversMails"), nlohmann::json({"bob@example.com"}));
    EXPECT_EQ(now->objectForKey("subject"), share->objectForKey("subject"));
    EXPECT_EQ(now->objectForKey("senderMessage"), share->objectForKey("senderMessage"));
    EXPECT_EQ(now->objectForKey("timeToLive"), 60);
    EXPECT_TRUE(now->objectForKey("alreadySent").is_null());
    // These 1000 bytes are the package that savedShare uploads when it is given none.
    EXPECT_EQ(download(now->fileForKey("vqis"), writer).first, platform::Bytes(1000, 7));

    // The sender changes it with the secret its record object kept.
    share->setObject("Renamed", "subject");
    EXPECT_TRUE(save(share).succeeded);
    EXPECT_EQ(fetch(id, writer).first->objectForKey("subject"), "Renamed");
}

TEST_F(BackendAccessTest, TheWriteSecretIsAnsweredOnceAndStoredOnlyAsADigestBesideTheRecord) {
    auto share = newShare({"bob@example.com"});
    share->setObject("Ann", "senderName");
    share->setObject("ann@example.com", "senderMail");
    share->setObject("A secret note", "subject");
    share->setObject("<p>Hello</p>", "senderMessage");
    share->setObject("en", "language");
    share->setObject("S4LT", "salt");
    share->setObject(30, "displayLifetime");
    ASSERT_TRUE(save(share).succeeded);
    ASSERT_TRUE(share->credential());
    // Copied now, so that it can be compared after the second save and searched for in the
    // database.
    const std::string secret = share->credential()->value;
    EXPECT_TRUE(BackendCredential::isWellFormed(secret));
    // The secret is held beside the record's values and not among them, so it is not a field that
    // a later save could send back.
    EXPECT_FALSE(share->values().contains("writeSecret"));

    // Without the secret, only what the receiving side reads.
    auto [publicCopy, fetched] = fetch(share->objectId());
    ASSERT_TRUE(fetched.succeeded);
    // A JSON object of this library iterates in the order of its keys, so the list can be compared
    // whole. A field newly shown to the public would make this fail.
    std::vector<std::string> keys;
    for (const auto& [key, value] : publicCopy->values().items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"displayLifetime", "receiversMails", "salt"}));
    EXPECT_FALSE(publicCopy->credential());
    // With it, the whole record, but never the verifier or the secret.
    auto whole = fetch(share->objectId(), share->credential()).first;
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->objectForKey("senderName"), "Ann");
    EXPECT_EQ(whole->objectForKey("senderMessage"), "<p>Hello</p>");
    EXPECT_TRUE(whole->objectForKey("keyVerifier").is_null());
    EXPECT_TRUE(whole->objectForKey("writeSecret").is_null());
    // A second save answers no secret and keeps the one held.
    share->setObject("Another note", "subject");
    ASSERT_TRUE(save(share).succeeded);
    EXPECT_EQ(share->credential()->value, secret);

    const auto database = textOf(platform::DeviceFolder::cloud() / "backend" / "records.sqlite");
    // The searches below expect to find nothing, and would pass on an empty string as well.
    ASSERT_FALSE(database.empty());
    EXPECT_EQ(database.find(secret), std::string::npos);
    // The verifier sent at creation is not found in the form in which it was sent, so reading the
    // database does not yield it.
    EXPECT_EQ(database.find(verifierOf(kProof)), std::string::npos);
    EXPECT_EQ(database.find("keyVerifier"), std::string::npos);
}

TEST_F(BackendAccessTest, ASharesCreationAndItsWritersChangesKeepTheVerifierAndPlainRecipients) {
    std::vector<std::string> many;
    // Gives r0 to r50, 51 well-formed addresses, so only their number can be the reason for the
    // refusal.
    for (int i = 0; i < 51; ++i) many.push_back("r" + std::to_string(i) + "@example.com");
    struct Case {
        const char* what;
        std::function<void(platform::BackendObject&)> change;
    };
    const Case creations[] = {
        {"no verifier", [](auto& r) { r.removeObjectForKey("keyVerifier"); }},
        {"a short verifier", [](auto& r) { r.setObject("abc123", "keyVerifier"); }},
        {"an upper-case verifier", [](auto& r) { r.setObject(std::string(64, 'F'), "keyVerifier"); }},
        {"no recipients", [](auto& r) { r.removeObjectForKey("receiversMails"); }},
        {"an empty list", [](auto& r) { r.setObject(nlohmann::json::array(), "receiversMails"); }},
        {"51 recipients", [&](auto& r) { r.setObject(many, "receiversMails"); }},
        {"a header in an address",
         [](auto& r) { r.setObject(std::vector<std::string>{"bob@example.com\r\nBcc: eve@example.com"}, "receiversMails"); }},
        {"a number", [](auto& r) { r.setObject(nlohmann::json::array({7}), "receiversMails"); }},
    };
    for (const auto& c : creations) {
        SCOPED_TRACE(c.what);
        // Starts from a share that would be accepted, so the one change made to it is what the
        // server refuses.
        auto share = newShare({"bob@example.com"});
        c.change(*share);
        const Outcome saved = save(share);
        EXPECT_FALSE(saved.succeeded);
        EXPECT_EQ(saved.code(), platform::kBackendErrorInvalidAnswer);
        // The server gives the identifier on creation; an empty one shows that no record was made.
        EXPECT_TRUE(share->objectId().empty());
    }
    // Records of other classes need no verifier, and get a secret too.
    auto other = platform::BackendObject::objectWithClassName("Note");
    other->setObject("x", "text");
    ASSERT_TRUE(save(other).succeeded);
    EXPECT_TRUE(other->credential());

    auto share = savedShare({"bob@example.com"}, 60);
    // These saves carry the sender's own secret, so they are refused for what they contain: the
    // code is the one for invalid content, not the one for a missing right. The verifier cannot be
    // replaced even by another of the same make.
    const Case changes[] = {
        {"the verifier", [](auto& r) { r.setObject(verifierOf(kWrongProof), "keyVerifier"); }},
        {"recipients with a header", [](auto& r) {
             r.setObject(std::vector<std::string>{"eve@example.com>\r\nBcc: x@example.com"}, "receiversMails");
         }},
        {"51 recipients", [&](auto& r) { r.setObject(many, "receiversMails"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        auto copy = fetch(share->objectId(), share->credential()).first;
        ASSERT_TRUE(copy);
        c.change(*copy);
        EXPECT_EQ(save(copy).code(), platform::kBackendErrorInvalidAnswer);
    }
    // The verifier is the one given at creation.
    EXPECT_TRUE(download(share->fileForKey("vqis"), rightProof()).second.succeeded);
}

TEST_F(BackendAccessTest, ThePackageGoesOnlyToARightProofWhoseHolderOnlyAddsItsReceipt) {
    auto share = savedShare({"bob@example.com", "carol@example.com"}, 60, platform::Bytes(5000, 3));
    const auto package = share->fileForKey("vqis");
    // A download without any proof is forbidden but not counted: after the one wrong proof that
    // follows, 5 - 1 = 4 tries are left, not 3.
    const auto [nothing, refused] = download(package);
    EXPECT_EQ(refused.code(), platform::kBackendErrorForbidden);
    const auto [wrongData, wrong] = download(package, wrongProof());
    EXPECT_TRUE(wrongData.empty());
    EXPECT_EQ(wrong.code(), platform::kBackendErrorWrongKey);
    EXPECT_EQ(wrong.message(), "The access key is not correct.");
    ASSERT_TRUE(wrong.error);
    EXPECT_EQ(platform::BackendError::triesLeft(*wrong.error), 4);
    const auto [data, right] = download(package, rightProof());
    ASSERT_TRUE(right.succeeded) << right.message();
    EXPECT_EQ(data, platform::Bytes(5000, 3));

    // The proof fetches the public copy, which it keeps for its saves.
    auto bobs = fetch(share->objectId(), rightProof()).first;
    ASSERT_TRUE(bobs);
    EXPECT_TRUE(bobs->objectForKey("subject").is_null());
    ASSERT_TRUE(bobs->credential());
    EXPECT_EQ(bobs->credential()->kind, BackendCredential::Kind::KeyProof);
    struct Case {
        const char* what;
        std::function<void(platform::BackendObject&)> change;
    };
    // A proof allows one kind of save, the adding of a recipient's own address to the receipts.
    // Setting the list whole is refused even with the same address in it, and a proper receipt is
    // refused as soon as another field changes with it.
    const Case notReceipts[] = {
        {"a stranger's address", [](auto& r) { r.addUniqueObject("eve@example.com", "alreadySent"); }},
        {"the recipients", [](auto& r) { r.setObject(std::vector<std::string>{"eve@example.com"}, "receiversMails"); }},
        {"a receipt set whole", [](auto& r) { r.setObject(std::vector<std::string>{"bob@example.com"}, "alreadySent"); }},
        {"a receipt and the subject", [](auto& r) {
             r.addUniqueObject("bob@example.com", "alreadySent");
             r.setObject("Hi", "subject");
         }},
    };
    for (const auto& c : notReceipts) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy, which leaves bobs without pending changes for the
        // accepted save below.
        auto copy = fetch(share->objectId(), rightProof()).first;
        ASSERT_TRUE(copy);
        c.change(*copy);
        EXPECT_EQ(save(copy).code(), platform::kBackendErrorForbidden);
    }
    bobs->addUniqueObject("bob@example.com", "alreadySent");
    const Outcome receipt = save(bobs);
    ASSERT_TRUE(receipt.succeeded) << receipt.message();
    // A single entry also shows that none of the refused saves left a receipt behind.
    EXPECT_EQ(bobs->objectForKey("alreadySent"), nlohmann::json({"bob@example.com"}));
    EXPECT_TRUE(bobs->objectForKey("subject").is_null()) << "the answer is the public copy";

    // The recipient's removal after its download goes with the proof.
    const nlohmann::json both = {"bob@example.com", "carol@example.com"};
    // The same call is made twice, first without a credential. The refusal must leave the package
    // in place for the second call, whose list names both recipients and takes the package off the
    // record.
    EXPECT_EQ(call("removeFileDownloaded", {{"senderRequestId", share->objectId()}, {"alreadySent", both}}).code(),
              platform::kBackendErrorForbidden);
    EXPECT_TRUE(call("removeFileDownloaded", {{"senderRequestId", share->objectId()}, {"alreadySent", both}},
                     rightProof())
                    .succeeded);
    EXPECT_FALSE(fetch(share->objectId()).first->fileForKey("vqis"));
}

TEST_F(BackendAccessTest, WrongProofsAreCountedOnEveryRouteAndTheFifthDestroysTheShare) {
    auto share = savedShare({"bob@example.com"}, 60);
    const std::string id = share->objectId();
    const auto package = share->fileForKey("vqis");
    // The file's url serves as its name in the server's folder, which lets the test see on disk
    // whether the package is really gone.
    const auto packagePath = platform::DeviceFolder::cloud() / "backend" / "files" / package->url();
    ASSERT_TRUE(std::filesystem::exists(packagePath));

    // A malformed proof is not counted.
    EXPECT_EQ(download(package, BackendCredential::keyProof("123456")).second.code(),
              platform::kBackendErrorInvalidAnswer);
    using Attempt = std::function<Outcome()>;
    // Run in this order, each costing exactly one try, so the count is shared by all four routes
    // and not kept for each.
    const std::vector<std::pair<const char*, Attempt>> attempts = {
        {"download", [&] { return download(package, wrongProof()).second; }},
        {"fetch", [&] { return fetch(id, wrongProof()).second; }},
        {"receipt", [&] {
             auto copy = strangersCopy(id, wrongProof());
             copy->addUniqueObject("bob@example.com", "alreadySent");
             return save(copy);
         }},
        {"removal", [&] {
             return call("removeFileDownloaded", {{"senderRequestId", id}, {"alreadySent", {"bob@example.com"}}},
                         wrongProof());
         }},
    };
    // Four wrong proofs report 4, 3, 2 and 1 tries left; the fifth finds none and is tested apart
    // from the loop.
    int expectedLeft = 4;
    for (const auto& [what, attempt] : attempts) {
        SCOPED_TRACE(what);
        const Outcome outcome = attempt();
        EXPECT_EQ(outcome.code(), platform::kBackendErrorWrongKey);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(platform::BackendError::triesLeft(*outcome.error), expectedLeft);
        --expectedLeft;
        // A right proof in between neither resets the count nor is refused.
        if (expectedLeft == 2) {
            EXPECT_TRUE(fetch(id, rightProof()).second.succeeded);
        }
    }
    EXPECT_TRUE(std::filesystem::exists(packagePath));

    const Outcome fifth = download(package, wrongProof()).second;
    EXPECT_EQ(fifth.code(), platform::kBackendErrorShareDestroyed);
    EXPECT_EQ(fifth.message(), "The shared items were destroyed after too many wrong access keys.");
    ASSERT_TRUE(fifth.error);
    // A destroyed share reports no number at all, rather than 0.
    EXPECT_FALSE(platform::BackendError::triesLeft(*fifth.error));
    EXPECT_FALSE(std::filesystem::exists(packagePath));

    // The record stays, consumed; the right key comes too late.
    auto consumed = fetch(id).first;
    ASSERT_TRUE(consumed);
    EXPECT_TRUE(consumed->objectForKey("vqis").is_null());
    EXPECT_EQ(consumed->objectForKey("salt"), "A1B2C3");
    // The right proof is told that the share was destroyed, not that the key is wrong, so its
    // holder can tell the two apart.
    EXPECT_EQ(download(package, rightProof()).second.code(), platform::kBackendErrorShareDestroyed);
    // Only the package is lost; the sender still reads the other fields with the write secret.
    EXPECT_EQ(fetch(id, share->credential()).first->objectForKey("subject"), share->objectForKey("subject"));
}

TEST_F(BackendAccessTest, MailsGoOnlyForTheSenderToTheRecipientsFromTheServicesAddressAndAtMostTwice) {
    auto share = newShare({"bob@example.com"});
    // Holds what could forge a mail's head: an address in angle brackets and a line break followed
    // by another header.
    share->setObject("Your Bank <security@bank.example>\r\nBcc: eve@example.com", "senderName");
    share->setObject("ann@example.com", "senderMail");
    share->setObject("<p>Open it</p>", "senderMessage");
    share->setObject("A note", "subject");
    ASSERT_TRUE(save(share).succeeded);

    EXPECT_EQ(mail(share, "eve@example.com", share->credential()).message(),
              "This address is not a recipient of the share.");
    // Two mails to one recipient pass and the third is refused. The refused call above, to an
    // address not on the list, did not count.
    EXPECT_TRUE(mail(share, "bob@example.com", share->credential()).succeeded);
    EXPECT_TRUE(mail(share, "bob@example.com", share->credential()).succeeded);
    const Outcome third = mail(share, "bob@example.com", share->credential());
    EXPECT_EQ(third.code(), platform::kBackendErrorTooManyRequests);
    EXPECT_EQ(third.message(), "This recipient was mailed the share too many times.");
    // A key holder cannot have it mailed either.
    EXPECT_EQ(mail(share, "bob@example.com", rightProof()).code(), platform::kBackendErrorForbidden);

    const std::string text = textOf(outbox() / (share->objectId() + "-0.eml"));
    const size_t headEnd = text.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    // A blank line ends the head. Adding 2 keeps the line break of the last header, adding 4 skips
    // the blank line too, so the body starts with its first character.
    const std::string head = text.substr(0, headEnd + 2);
    const std::string body = text.substr(headEnd + 4);
    // Searching backwards from position 0 can match only there, so this tests how the head begins.
    // The next search starts at 1 and would find a second sender line anywhere after it.
    EXPECT_EQ(head.rfind("From: Kestrin <no-reply@kestrin.invalid>\r\n", 0), 0u) << head;
    EXPECT_EQ(head.find("From: ", 1), std::string::npos);
    for (const char* absent : {"Bank", "Bcc", "Reply-To", "ann@example.com", "eve@example.com"}) {
        EXPECT_EQ(head.find(absent), std::string::npos) << absent;
    }
    // The sender's name may appear here, but only as text: angle brackets are escaped, and the
    // carriage return and line feed become a space each, hence the two spaces before Bcc. The
    // sender's message follows as the HTML it is.
    EXPECT_EQ(body.rfind("<p>Shared with you by Your Bank &lt;security@bank.example&gt;  Bcc: eve@example.com "
                         "&lt;ann@example.com&gt; through Kestrin.</p>\r\n<p>Open it</p>",
                         0),
              0u)
        << body;
}

// The service's hourly bound on mails, set small.
class BackendMailBoundTest : public BackendAccessTest {
protected:
    void SetUp() override {
        BackendAccessTest::SetUp();
        // The running server is ended before the new one is made. A plain assignment would start
        // the second while the first still runs on the same folder.
        backend_.reset();
        backend_ = std::make_unique<BackendProcess>(platform::DeviceFolder::cloud(),
                                                    std::vector<std::string>{"--mails-per-hour", "3"});
        ASSERT_TRUE(backend_->listening());
    }
};

TEST_F(BackendMailBoundTest, TheWholeServiceSendsAtMostTheHourlyBound) {
    // Four different recipients over two shares, so the bound of two mails for each recipient
    // plays no part in the refusal.
    auto first = savedShare({"a@example.com", "b@example.com"}, 600);
    auto second = savedShare({"c@example.com", "d@example.com"}, 600);
    EXPECT_TRUE(mail(first, "a@example.com", first->credential()).succeeded);
    EXPECT_TRUE(mail(first, "b@example.com", first->credential()).succeeded);
    EXPECT_TRUE(mail(second, "c@example.com", second->credential()).succeeded);
    // Two mails of the first share and one of the second make 3, the bound set above. This
    // recipient was never mailed, so the bound must count over all shares.
    const Outcome fourth = mail(second, "d@example.com", second->credential());
    EXPECT_EQ(fourth.code(), platform::kBackendErrorTooManyRequests);
    EXPECT_EQ(fourth.message(), "Too many mails were sent. Try again later.");
    EXPECT_EQ(mailsInOutbox(), 3u);

    // One second more than an hour (3600 + 1), so the three earlier mails no longer count.
    ASSERT_TRUE(backend_->advance(3601));
    EXPECT_TRUE(mail(second, "d@example.com", second->credential()).succeeded);
    // One more than the 3 before: the refused mail was neither sent nor kept to be sent later.
    EXPECT_EQ(mailsInOutbox(), 4u);
}

}  // namespace
}  // namespace kestrin::test
