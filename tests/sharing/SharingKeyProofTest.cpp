/*
 * Pins the proof and the verifier made from an access key and a salt to fixed answers, and checks
 * that the proof reveals neither the package's key nor ignores one of its inputs. A changed
 * derivation would no longer match what was stored for existing shares.
 */
#include "sharing/SharingKeyProof.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sharing/ImportExportUtil+VQIS.h"
#include "platform/foundation/ByteCodec.h"

namespace kestrin::test {
namespace {

// The expected values are hex text, 64 digits for the 32 bytes of a SHA-256 result.
struct KnownAnswer {
    const char* accessKey;
    const char* salt;
    const char* proof;
    const char* verifier;
};

// Computed once with another implementation of PBKDF2-HMAC-SHA256 and SHA-256.
const std::vector<KnownAnswer> kKnownAnswers = {
    {"482913", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
     "75a60882739552f5b17d128e2a192ccf400a014d1b6dbf0aa48374ab1765d94c",
     "ef88f71a6edd7319dc68a48770214b7d06cc879f815cc70fe3a399a03ea954e5"},
    {"000000", "A", "501fa75278aee1a7a1cfe6025321136b9ba7724e4cc4c9255c86029a80747804",
     "f64c5dacd26d730395358d87e7a4c03a4b91f437a79d5f41a631b3935f383d1e"},
    {"123456", "", "427c31af7501ba28de8f660f3d6019ec5c322cd6764f97595c3e2168f66920c8",
     "5435bc5de8ccf40227ff30eab0afc878ad67c3ee7c4db527d4c2139f87f4f0c3"},
};

TEST(SharingKeyProofTest, ProofAndVerifierGiveTheKnownAnswers) {
    for (const auto& c : kKnownAnswers) {
        EXPECT_EQ(SharingKeyProof::proof(c.accessKey, c.salt), c.proof) << c.accessKey;
        EXPECT_EQ(SharingKeyProof::verifier(c.accessKey, c.salt), c.verifier) << c.accessKey;
    }
}

TEST(SharingKeyProofTest, TheProofIsNotTheShareKey) {
    const auto& c = kKnownAnswers.front();
    const auto shareKey = VQIS::ImportExportUtil::sharingEncryptionKeyWithSaltWithPassword(c.salt, c.accessKey);
    // Both come from the same key and salt. The proof goes to the backend, so if they were equal
    // it would hand over the package's key.
    EXPECT_NE(platform::ByteCodec::hexEncode(shareKey.span()), c.proof);
    // One changed digit in the key, then one in the salt, must each give another proof.
    EXPECT_NE(SharingKeyProof::proof("482914", c.salt), c.proof);
    EXPECT_NE(SharingKeyProof::proof(c.accessKey, "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1"), c.proof);
}

}  // namespace
}  // namespace kestrin::test
