#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend-server/BackendAnswer.h"
#include "backend-server/BackendCredentials.h"
#include "backend-server/BackendRecordStore.h"
#include "backend-server/BackendSecret.h"

namespace kestrin::backend {

// Who may do what with a record. The holder of its write secret (the sender's
// device) is its writer; the holder of a right proof of its access key (a
// recipient) is a key holder; anyone else is a stranger. Every wrong proof is
// counted on the record; the kMaxWrongProofs-th destroys the share's package
// (the record stays, without it). The decisions on values are pure.
class BackendShareAccess {
public:
    static constexpr const char* kShareClass = "SenderRequest";
    static constexpr const char* kPackageKey = "vqis";
    static constexpr const char* kVerifierKey = "keyVerifier";
    static constexpr const char* kReceiversKey = "receiversMails";
    static constexpr const char* kAlreadySentKey = "alreadySent";
    static constexpr int kMaxWrongProofs = 5;
    static constexpr std::size_t kMaxReceivers = 50;

    enum class Role { Stranger, KeyHolder, Writer };
    // What a request may do, or the answer that refuses it.
    struct Decision {
        Role role = Role::Stranger;
        std::optional<BackendAnswer> refusal;
    };

    explicit BackendShareAccess(BackendRecordStore& store) : store_(store) {}

    // The role the credentials give on the record. A proof, when shown, is
    // checked first: a wrong one is counted and refused (403 with the tries
    // left, or 410 once the share is destroyed); a proof shown to a destroyed
    // share is refused 410. A wrong write secret is refused 403, not counted.
    Decision check(const std::string& className, const std::string& objectId, const BackendCredentials& credentials);

    // The values of a new record as stored, and its verifier: a share must
    // hold a "keyVerifier" (64 hex; taken out of the values) and 1 to
    // kMaxReceivers plain "receiversMails". The answer that refuses it otherwise.
    static std::optional<BackendAnswer> checkCreation(const std::string& className, nlohmann::json& values,
                                                      std::optional<BackendSecret>* verifier);
    // The refusal of a writer's change: the service's own keys and the
    // verifier are never changed, and recipients stay 1 to kMaxReceivers plain addresses.
    static std::optional<BackendAnswer> checkWriterChange(const nlohmann::json& changes);
    // Whether the change is a key holder's receipt: only
    // {"alreadySent": {"__op": "AddUnique", "objects": [...]}} with one or
    // more addresses, each one of the record's "receiversMails".
    static bool isReceipt(const nlohmann::json& changes, const nlohmann::json& record);
    // The keys of a record that the receiving side reads, and nothing else.
    static nlohmann::json publicView(const nlohmann::json& record);
    // An address fit for a link and a mail header: letters, digits and ".",
    // "_", "%", "+", "-", "@", at most 254 characters.
    static bool isPlainAddress(const std::string& mail);

private:
    Decision wrongProof(const std::string& className, const std::string& objectId);
    void destroy(const std::string& className, const std::string& objectId);

    BackendRecordStore& store_;
};

}  // namespace kestrin::backend
