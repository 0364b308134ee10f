/*
 * Gives tests blocking calls to a live backend process through the asynchronous client. Each
 * helper starts one request, collects the completion's arguments in a local BackendOutcome and
 * runs settleUntil until that outcome is done, so a test reads from top to bottom. The base
 * class's SetUp must have run first, since it prepares the main queue and starts the service. The
 * share helpers build on these calls: they store a verifier derived from kProof, so that a test
 * can then present the matching proof or the wrong one.
 */
#pragma once

#include <openssl/sha.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/BackendCloudFunction.h"
#include "platform/backend/BackendCredential.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendFile.h"
#include "platform/backend/BackendObject.h"
#include "platform/backend/BackendQuery.h"
#include "platform/dispatch/MainRunLoop.h"
#include "tests/backend-server/BackendDeviceTest.h"

namespace kestrin::test {

// The outcome of a call whose completion has run.
struct BackendOutcome {
    // The helpers poll this flag. It stays false when the waiting bound passes, and such an
    // outcome also reads as not succeeded.
    bool done = false;
    bool succeeded = false;
    std::optional<platform::Error> error;
    std::vector<int> progress;
    // Starts true and is combined with &= in upload(), so one percentage reported off the main
    // thread keeps it false for the rest of the call. download() leaves it untouched.
    bool progressOnMain = true;

    static BackendOutcome finished(bool succeeded, const std::optional<platform::Error>& error) {
        BackendOutcome outcome;
        outcome.done = true;
        outcome.succeeded = succeeded;
        outcome.error = error;
        return outcome;
    }
    // Both accessors work without an error: the code is then 0 and the message empty, so an
    // assertion can print any outcome.
    long code() const { return error ? error->code : 0; }
    std::string message() const { return error ? platform::BackendError::message(*error) : std::string(); }
};

// A device, its cloud folder and the backend serving it, driven through the
// backend client; each call waits (with a bound) for its completion.
class BackendClientTest : public BackendDeviceTest {
protected:
    using Outcome = BackendOutcome;
    using Credential = std::optional<platform::BackendCredential>;

    // The proof of the shares' access key that the tests' recipients know,
    // and one that is wrong.
    static constexpr const char* kProof = "4b1d0a9e7c3f52e8a6b0d4c2e1f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1";
    // Has the same length and digits as a right proof and differs from kProof in value only.
    static constexpr const char* kWrongProof = "0000000000000000000000000000000000000000000000000000000000000001";
    static platform::BackendCredential rightProof() { return platform::BackendCredential::keyProof(kProof); }
    static platform::BackendCredential wrongProof() { return platform::BackendCredential::keyProof(kWrongProof); }
    // SHA-256 of the proof's bytes, in hex: what the sender's device stores as "keyVerifier".
    static std::string verifierOf(const std::string& proofHex) {
        // The hash covers the 32 decoded bytes, not the 64 characters: the leading "4b" of kProof
        // becomes the single byte 75. All 32 pairs must be present, because stoi throws on an
        // empty pair.
        unsigned char bytes[32];
        for (size_t i = 0; i < 32; ++i) bytes[i] = static_cast<unsigned char>(std::stoi(proofHex.substr(2 * i, 2), nullptr, 16));
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(bytes, sizeof bytes, digest);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        // The high half of the byte comes first, so 0x5a appends "5a".
        for (unsigned char byte : digest) hex += {kDigits[byte >> 4], kDigits[byte & 15]};
        return hex;
    }

    Outcome save(const std::shared_ptr<platform::BackendObject>& record) {
        Outcome outcome;
        record->saveInBackgroundWithBlock([&](bool ok, const std::optional<platform::Error>& error) {
            outcome = Outcome::finished(ok, error);
        });
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a timeout the caller gets an outcome whose done is false.
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return outcome;
    }
    Outcome upload(const std::shared_ptr<platform::BackendFile>& file) {
        Outcome outcome;
        file->saveInBackgroundWithBlock(
            [&](bool ok, const std::optional<platform::Error>& error) {
                // Sets the fields one by one, because assigning Outcome::finished() would wipe the
                // percentages that the progress callback has collected by now.
                outcome.done = true;
                outcome.succeeded = ok;
                outcome.error = error;
            },
            [&](int percent) {
                outcome.progressOnMain &= platform::MainRunLoop::isMainThread();
                outcome.progress.push_back(percent);
            });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return outcome;
    }
    std::pair<platform::Bytes, Outcome> download(const std::shared_ptr<platform::BackendFile>& file,
                                                 const Credential& credential = std::nullopt) {
        Outcome outcome;
        platform::Bytes data;
        file->getDataInBackgroundWithBlock(
            [&](const platform::Bytes& bytes, const std::optional<platform::Error>& error) {
                outcome.done = true;
                // Success is read from the missing error and not from the data, so an empty file
                // still counts as downloaded.
                outcome.succeeded = !error;
                outcome.error = error;
                data = bytes;
            },
            [&](int percent) { outcome.progress.push_back(percent); }, credential);
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return {data, outcome};
    }
    std::pair<std::shared_ptr<platform::BackendObject>, Outcome> fetch(const std::string& id,
                                                                       const Credential& credential = std::nullopt,
                                                                       const std::string& className = "SenderRequest") {
        Outcome outcome;
        std::shared_ptr<platform::BackendObject> found;
        platform::BackendQuery::getObjectInBackgroundWithId(
            className, id,
            [&](const std::shared_ptr<platform::BackendObject>& object, const std::optional<platform::Error>& error) {
                // Success means that an object came back, so a null object gives a failed outcome
                // even if no error came with it.
                outcome = Outcome::finished(object != nullptr, error);
                found = object;
            },
            credential);
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return {found, outcome};
    }
    // Keeps only success and error; the JSON that the function returns is dropped.
    Outcome call(const std::string& name, const nlohmann::json& parameters, const Credential& credential = std::nullopt) {
        Outcome outcome;
        platform::BackendCloudFunction::callFunctionInBackground(
            name, parameters,
            [&](const nlohmann::json&, const std::optional<platform::Error>& error) {
                outcome = Outcome::finished(!error, error);
            },
            credential);
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return outcome;
    }

    // A new share to the recipients whose access key kProof proves (unsaved).
    static std::shared_ptr<platform::BackendObject> newShare(const std::vector<std::string>& receivers) {
        auto record = platform::BackendObject::objectWithClassName("SenderRequest");
        record->setObject(receivers, "receiversMails");
        // The record carries the hash of the proof; kProof itself is what rightProof() presents.
        record->setObject(verifierOf(kProof), "keyVerifier");
        return record;
    }
    // A share of a package to the recipients, saved (it holds its write secret); its file uploaded.
    std::shared_ptr<platform::BackendObject> savedShare(const std::vector<std::string>& receivers, long minutes,
                                                        const platform::Bytes& package = platform::Bytes(1000, 7)) {
        auto file = platform::BackendFile::fileWithName("items.vqis", package);
        // The upload comes before the save, so that the record refers to a file the service
        // already holds.
        EXPECT_TRUE(upload(file).succeeded);
        auto record = newShare(receivers);
        record->setObject(true, "autoDestruct");
        record->setFile(file, "vqis");
        record->setObject("A1B2C3", "salt");
        record->setObject("Ann wants to securely share 2 items with you", "subject");
        // The identifier is not known before the save and the address differs by recipient, so the
        // text carries placeholders for both, which BackendOutbox::message fills in.
        record->setObject("<a href=\"kestrin://sharing/import?objectId=<objectId>&mail=<mail>\">Open</a>",
                          "senderMessage");
        record->setObject(minutes, "timeToLive");
        const Outcome saved = save(record);
        EXPECT_TRUE(saved.succeeded) << saved.message();
        return record;
    }

    static std::string message(const Outcome& outcome) { return outcome.message(); }
};

}  // namespace kestrin::test
