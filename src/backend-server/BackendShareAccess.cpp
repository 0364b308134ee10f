/*
 * Decides what a request may do with a record and which values may come in or go out. check reads
 * the record's guard, tests a key proof and then a write secret, and yields a role or a refusal;
 * wrongProof counts a failure in the store and calls destroy at the limit. The static functions
 * touch no store and judge only the values they are given.
 */
#include "backend-server/BackendShareAccess.h"

#include <algorithm>
#include <array>

namespace kestrin::backend {

namespace {

BackendAnswer badValue(const std::string& message) {
    return BackendAnswer::failure(400, BackendAnswer::kInvalidRequest, message);
}

// Shared by the proof that reaches the limit and those after it, so both get the same 410.
BackendAnswer destroyed() {
    return BackendAnswer::failure(410, BackendAnswer::kShareDestroyed,
                                  "The shared items were destroyed after too many wrong access keys.");
}

// True for a list of 1 to kMaxReceivers plain addresses.
bool isReceiverList(const nlohmann::json& value) {
    // An empty list has to be refused here, because all_of is true for it.
    if (!value.is_array() || value.empty() || value.size() > BackendShareAccess::kMaxReceivers) return false;
    return std::all_of(value.begin(), value.end(), [](const nlohmann::json& mail) {
        return mail.is_string() && BackendShareAccess::isPlainAddress(mail.get_ref<const std::string&>());
    });
}

// The 50 is written out and has to follow kMaxReceivers.
const char* const kReceiverListMessage = "\"receiversMails\" must be 1 to 50 mail addresses.";

}  // namespace

BackendShareAccess::Decision BackendShareAccess::check(const std::string& className, const std::string& objectId,
                                                       const BackendCredentials& credentials) {
    if (credentials.empty()) return {};
    const auto guard = store_.guard(objectId);
    // A record with no guard has no secret and takes no key: nobody but a
    // stranger, and no proof to count.
    if (!guard) return {};
    Role role = Role::Stranger;
    if (const auto& proof = credentials.keyProof()) {
        // The count is tested before the proof, so after the fifth wrong proof even the right one
        // gets 410.
        if (guard->wrongProofs >= kMaxWrongProofs) {
            destroy(className, objectId);  // again, should the first attempt have stopped half-way
            return {Role::Stranger, destroyed()};
        }
        if (!guard->verifier) return {Role::Stranger, BackendAnswer::forbidden("This record takes no access key.")};
        // The verifier is compared with the SHA-256 of the proof, so the proof is hashed first.
        if (!proof->digest().equals(*guard->verifier)) return wrongProof(className, objectId);
        role = Role::KeyHolder;
    }
    if (const auto& secret = credentials.writeSecret()) {
        // A wrong secret refuses the whole request, even after a right proof. With both right,
        // Writer replaces KeyHolder.
        if (!secret->digest().equals(guard->writeSecretDigest)) {
            return {Role::Stranger, BackendAnswer::forbidden("The write secret is not this share's.")};
        }
        role = Role::Writer;
    }
    return {role, std::nullopt};
}

BackendShareAccess::Decision BackendShareAccess::wrongProof(const std::string& className, const std::string& objectId) {
    // The limit is judged on the count the store returns, not on the guard read earlier. A count
    // of 1 leaves 4 tries, 4 leaves 1, and 5 destroys the package.
    const auto count = store_.countWrongProof(objectId);
    if (!count) {
        return {Role::Stranger,
                BackendAnswer::failure(500, BackendAnswer::kInternal, "The service could not store the request.")};
    }
    if (*count >= kMaxWrongProofs) {
        destroy(className, objectId);
        return {Role::Stranger, destroyed()};
    }
    auto refusal = BackendAnswer::failure(403, BackendAnswer::kWrongKey, "The access key is not correct.");
    refusal.body["triesLeft"] = kMaxWrongProofs - *count;
    return {Role::Stranger, std::move(refusal)};
}

void BackendShareAccess::destroy(const std::string& className, const std::string& objectId) {
    // The count already refuses every proof; a failure here leaves bytes that are never served.
    (void)store_.removeRecordFile(className, objectId, kPackageKey);
}

std::optional<BackendAnswer> BackendShareAccess::checkCreation(const std::string& className, nlohmann::json& values,
                                                               std::optional<BackendSecret>* verifier) {
    const auto given = values.find(kVerifierKey);
    // The caller must pass an empty *verifier: when the key is absent nothing is written to it,
    // and an old value would satisfy the share's test below.
    if (given != values.end()) {
        *verifier = given->is_string() ? BackendSecret::fromHex(given->get_ref<const std::string&>()) : std::nullopt;
        if (!*verifier) return badValue("\"keyVerifier\" must be 64 lower-case hex characters.");
        values.erase(given);
    }
    if (className != kShareClass) return std::nullopt;
    if (!*verifier) return badValue("A share needs its \"keyVerifier\".");
    const auto receivers = values.find(kReceiversKey);
    if (receivers == values.end() || !isReceiverList(*receivers)) return badValue(kReceiverListMessage);
    return std::nullopt;
}

std::optional<BackendAnswer> BackendShareAccess::checkWriterChange(const nlohmann::json& changes) {
    for (const char* key : {kVerifierKey, "objectId", "createdAt", "writeSecret"}) {
        if (changes.contains(key)) return badValue(std::string("\"") + key + "\" cannot be changed.");
    }
    // Null or an operation object under this key is no array and is refused too, so recipients
    // change only by a full new list.
    if (const auto receivers = changes.find(kReceiversKey); receivers != changes.end() && !isReceiverList(*receivers)) {
        return badValue(kReceiverListMessage);
    }
    return std::nullopt;
}

bool BackendShareAccess::isReceipt(const nlohmann::json& changes, const nlohmann::json& record) {
    // The exact sizes keep other keys from riding along in a receipt. The contains test must come
    // before the [] below, which on a const object needs the key to exist.
    if (!changes.is_object() || changes.size() != 1 || !changes.contains(kAlreadySentKey)) return false;
    const auto& operation = changes[kAlreadySentKey];
    if (!operation.is_object() || operation.size() != 2 || operation.value("__op", nlohmann::json()) != "AddUnique") {
        return false;
    }
    const auto objects = operation.find("objects");
    const auto receivers = record.find(kReceiversKey);
    if (objects == operation.end() || !objects->is_array() || objects->empty() || objects->size() > kMaxReceivers ||
        receivers == record.end() || !receivers->is_array()) {
        return false;
    }
    // With receivers A and B, objects [B] passes and [B, C] fails. The match is exact, upper and
    // lower case included.
    return std::all_of(objects->begin(), objects->end(), [&](const nlohmann::json& mail) {
        return mail.is_string() && std::find(receivers->begin(), receivers->end(), mail) != receivers->end();
    });
}

nlohmann::json BackendShareAccess::publicView(const nlohmann::json& record) {
    // A key added to records stays hidden until it is named here.
    static constexpr std::array kPublicKeys = {"objectId", "createdAt", "receiversMails", "salt",     "autoDestruct",
                                               "vqis",     "timeToLive", "displayLifetime", "security", "alreadySent"};
    nlohmann::json view = nlohmann::json::object();
    if (!record.is_object()) return view;
    for (const char* key : kPublicKeys) {
        if (const auto found = record.find(key); found != record.end()) view[key] = *found;
    }
    return view;
}

bool BackendShareAccess::isPlainAddress(const std::string& mail) {
    // Spaces, commas and line breaks are outside the set, so a value cannot end a header line or
    // add a second address.
    return !mail.empty() && mail.size() <= 254 &&
           mail.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._%+-@") ==
               std::string::npos;
}

}  // namespace kestrin::backend
