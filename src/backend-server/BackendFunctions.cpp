/*
 * Runs the named functions that clients call with JSON parameters. call picks the function by
 * name; the two that act on a share load its record, ask access_ for the caller's role and only
 * then act through the store or the outbox, while the validity check works from its parameters and
 * the clock alone. Failures come back as answers with a status and code, so a function stops at
 * the first check that does not hold.
 */
#include "backend-server/BackendFunctions.h"

#include <algorithm>
#include <set>
#include <vector>

namespace kestrin::backend {

namespace {

// A missing parameter and one of another type both give an empty string, so callers need only one
// test for "not given".
std::string textParameter(const nlohmann::json& parameters, const char* key) {
    const auto found = parameters.find(key);
    return found != parameters.end() && found->is_string() ? found->get<std::string>() : std::string();
}

BackendAnswer invalid(const std::string& message) {
    return BackendAnswer::failure(400, BackendAnswer::kInvalidRequest, message);
}

// The strings of a record's array value (other entries are ignored).
std::vector<std::string> strings(const nlohmann::json& record, const char* key) {
    std::vector<std::string> out;
    const auto found = record.find(key);
    if (found == record.end() || !found->is_array()) return out;
    for (const auto& entry : *found) {
        if (entry.is_string()) out.push_back(entry.get<std::string>());
    }
    return out;
}

BackendAnswer tooMany(const std::string& message) {
    return BackendAnswer::failure(429, BackendAnswer::kTooManyRequests, message);
}

}  // namespace

// Names are matched exactly, including case. The credentials go only to the functions that act on
// a stored share.
BackendAnswer BackendFunctions::call(const std::string& name, const nlohmann::json& parameters,
                                     const BackendCredentials& credentials) {
    if (name == "sendMailsToReceivers") return sendMailsToReceivers(parameters, credentials);
    if (name == "isReceiverValid") return isReceiverValid(parameters);
    if (name == "removeFileDownloaded") return removeFileDownloaded(parameters, credentials);
    return BackendAnswer::failure(404, BackendAnswer::kScriptFailed, "Invalid function: \"" + name + "\"");
}

BackendAnswer BackendFunctions::sendMailsToReceivers(const nlohmann::json& parameters,
                                                     const BackendCredentials& credentials) {
    const std::string mail = textParameter(parameters, "mail");
    const std::string objectId = textParameter(parameters, "objectID");
    if (mail.empty() || objectId.empty()) return invalid("\"mail\" and \"objectID\" are required.");
    const auto record = store_.record(kShareClass, objectId);
    if (!record) return BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "Object not found.");
    const auto decision = access_.check(kShareClass, objectId, credentials);
    if (decision.refusal) return *decision.refusal;
    if (decision.role != BackendShareAccess::Role::Writer) {
        return BackendAnswer::forbidden("Only the sender of the share can have it mailed.");
    }
    const auto receivers = strings(*record, "receiversMails");
    // The match is exact, so the mail can go only to an address as the record spells it.
    const auto at = std::find(receivers.begin(), receivers.end(), mail);
    if (at == receivers.end()) {
        return BackendAnswer::failure(400, BackendAnswer::kScriptFailed, "This address is not a recipient of the share.");
    }
    if (!BackendShareAccess::isPlainAddress(mail)) {
        return BackendAnswer::failure(400, BackendAnswer::kScriptFailed, "The address is not valid.");
    }
    // Read once, so the reservation, the date in the mail and a possible release use the same
    // time.
    const double now = clock_.now();
    using Reservation = BackendRecordStore::MailReservation;
    // The mail is counted before it is written, and a refused reservation writes nothing. With
    // kMailsPerRecipient at 2, a third mail of the share to the same recipient gets a 429.
    switch (store_.reserveMail(objectId, mail, kMailsPerRecipient, mailsPerHour_, now)) {
    case Reservation::Reserved: break;
    case Reservation::RecipientBound: return tooMany("This recipient was mailed the share too many times.");
    case Reservation::HourBound: return tooMany("Too many mails were sent. Try again later.");
    case Reservation::Failed: return BackendAnswer::failure(500, BackendAnswer::kInternal, "The mail could not be sent.");
    }
    // The position counts string entries only, since strings() skips others: in [5, "a", "b"] the
    // index of "b" is 1. An address listed twice gets its first position.
    const auto index = static_cast<size_t>(at - receivers.begin());
    if (!outbox_.write(*record, mail, index, BackendServerClock::format(now))) {
        // Gives the reservation back, so a mail that was not written does not use up the
        // recipient's or the hour's allowance.
        store_.releaseMail(objectId, mail, now);
        return BackendAnswer::failure(500, BackendAnswer::kInternal, "The mail could not be sent.");
    }
    return BackendAnswer::result(true);
}

BackendAnswer BackendFunctions::isReceiverValid(const nlohmann::json& parameters) {
    const auto created = BackendServerClock::parse(textParameter(parameters, "createdAt"));
    const auto ttl = parameters.find("timeToLive");
    if (!created || ttl == parameters.end() || !ttl->is_number()) {
        return invalid("\"createdAt\" and \"timeToLive\" are required.");
    }
    const double minutes = ttl->get<double>();
    // The clock counts in seconds and the life in minutes: created at 1000 with a life of 10, the
    // share is valid until just before 1600 and over at 1600 itself.
    if (!(clock_.now() < *created + minutes * 60)) {
        return BackendAnswer::failure(400, BackendAnswer::kScriptFailed,
                                      "The shared items are not available anymore: their availability period is over.");
    }
    return BackendAnswer::result(true);
}

BackendAnswer BackendFunctions::removeFileDownloaded(const nlohmann::json& parameters,
                                                     const BackendCredentials& credentials) {
    const std::string objectId = textParameter(parameters, "senderRequestId");
    const auto sent = parameters.find("alreadySent");
    if (objectId.empty() || sent == parameters.end() || !sent->is_array()) {
        return invalid("\"senderRequestId\" and \"alreadySent\" are required.");
    }
    const auto record = store_.record(kShareClass, objectId);
    if (!record) return BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "Object not found.");
    const auto decision = access_.check(kShareClass, objectId, credentials);
    if (decision.refusal) return *decision.refusal;
    // A writer and a key holder both pass; only a stranger is stopped.
    if (decision.role == BackendShareAccess::Role::Stranger) return BackendAnswer::forbidden();
    // The list given and the one stored (the caller's save of it may still be on its way).
    std::set<std::string> served;
    // With "a" stored and "b" given, a share for "a" and "b" counts as served. The set makes
    // repeated addresses harmless.
    for (const auto& mail : strings(*record, "alreadySent")) served.insert(mail);
    for (const auto& mail : *sent) {
        if (mail.is_string()) served.insert(mail.get<std::string>());
    }
    // One recipient missing from the set is enough to keep the package. Addresses in the set that
    // are not recipients have no effect.
    for (const auto& mail : strings(*record, "receiversMails")) {
        if (!served.count(mail)) {
            return BackendAnswer::failure(400, BackendAnswer::kScriptFailed,
                                          "Not every recipient has downloaded the shared items.");
        }
    }
    return store_.removeRecordFile(kShareClass, objectId, kPackageKey);
}

}  // namespace kestrin::backend
