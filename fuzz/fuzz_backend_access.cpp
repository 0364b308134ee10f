// What the sharing backend reads to decide who may act on a share: the
// credential header fields, a key holder's change of a record (only its
// receipt is allowed), a new record's values and a writer's change, and the
// cloud functions' mail made of a record; and, on the client side, the
// service's refusal with the tries left.
//
// Input: header lines ("Name: value") up to an empty line, then a JSON object
// {"changes": ..., "record": ...} (any other body is taken as the changes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "backend-server/BackendCredentials.h"
#include "backend-server/BackendJSONBody.h"
#include "backend-server/BackendOutbox.h"
#include "backend-server/BackendShareAccess.h"
#include "platform/backend/BackendCredential.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendRequest.h"

using kestrin::backend::BackendCredentials;
using kestrin::backend::BackendShareAccess;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = kestrin::fuzz::textOf(data, size);
    std::vector<std::pair<std::string, std::string>> headers;
    size_t at = 0;
    while (at < input.size()) {
        const size_t end = input.find('\n', at);
        const std::string line = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? input.size() : end + 1;
        if (line.empty()) break;
        const size_t colon = line.find(':');
        headers.emplace_back(line.substr(0, colon), colon == std::string::npos ? std::string() : line.substr(colon + 1));
    }
    const std::string body = input.substr(at);

    if (const auto credentials = BackendCredentials::parse(headers)) {
        // What is taken is exactly 64 lower-case hex characters, and reads back as given.
        for (const auto* secret : {&credentials->writeSecret(), &credentials->keyProof()}) {
            if (*secret && !platform::BackendCredential::isWellFormed((*secret)->hex())) __builtin_trap();
        }
        for (const auto& [name, value] : headers) {
            if (name == BackendCredentials::kKeyProofHeader && credentials->keyProof() &&
                credentials->keyProof()->hex() != value)
                __builtin_trap();
        }
    }

    const auto object = kestrin::backend::BackendJSONBody::parseObject(body);
    if (!object) return 0;
    const bool split = object->contains("changes") && object->contains("record");
    const nlohmann::json changes = split ? (*object)["changes"] : *object;
    const nlohmann::json record = split ? (*object)["record"] : nlohmann::json::object();

    if (BackendShareAccess::isReceipt(changes, record)) {
        // A receipt touches "alreadySent" only, with recipients of the record.
        if (changes.size() != 1 || !changes.contains("alreadySent")) __builtin_trap();
        for (const auto& mail : changes["alreadySent"]["objects"]) {
            const auto& receivers = record["receiversMails"];
            if (std::find(receivers.begin(), receivers.end(), mail) == receivers.end()) __builtin_trap();
        }
    }
    const auto view = BackendShareAccess::publicView(record);
    for (const char* hidden : {"senderMessage", "senderName", "senderMail", "subject", "keyVerifier", "writeSecret"}) {
        if (view.contains(hidden)) __builtin_trap();
    }
    (void)BackendShareAccess::checkWriterChange(changes);
    for (const char* className : {"SenderRequest", "Note"}) {
        nlohmann::json values = changes;
        std::optional<kestrin::backend::BackendSecret> verifier;
        const auto refusal = BackendShareAccess::checkCreation(className, values, &verifier);
        if (!refusal && values.contains("keyVerifier")) __builtin_trap();
        if (!refusal && std::string(className) == "SenderRequest" && !verifier) __builtin_trap();
    }
    if (record.is_object()) {
        // The sender's name never reaches a header.
        const std::string message = kestrin::backend::BackendOutbox::message(record, "bob@example.com", "date");
        const std::string head = message.substr(0, message.find("\r\n\r\n"));
        if (head.rfind(std::string("From: ") + kestrin::backend::BackendOutbox::kFrom + "\r\n", 0) != 0) __builtin_trap();
        if (head.find("Reply-To") != std::string::npos) __builtin_trap();
    }

    nlohmann::json result;
    platform::Error error;
    if (!platform::BackendRequest::parseAnswer(body, 403, &result, &error)) {
        if (const auto tries = platform::BackendError::triesLeft(error); tries && (*tries < 0 || *tries > 1000))
            __builtin_trap();
    }
    return 0;
}
