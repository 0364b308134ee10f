#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "backend-server/BackendAnswer.h"
#include "backend-server/BackendOutbox.h"
#include "backend-server/BackendRecordStore.h"
#include "backend-server/BackendServerClock.h"

namespace kestrin::backend {

// The service's cloud functions:
// - "sendMailsToReceivers" {"mail", "objectID"}: writes the share's mail to
//   that recipient into the outbox; the address must be one of the record's
//   "receiversMails";
// - "isReceiverValid" {"createdAt", "timeToLive"}: succeeds while the
//   server's clock is before the creation time plus the minutes;
// - "removeFileDownloaded" {"senderRequestId", "alreadySent"}: once every
//   recipient of the record is in the list, drops the record's package and
//   keeps the record.
class BackendFunctions {
public:
    static constexpr const char* kShareClass = "SenderRequest";
    static constexpr const char* kPackageKey = "vqis";

    BackendFunctions(BackendRecordStore& store, const BackendOutbox& outbox, const BackendServerClock& clock)
        : store_(store), outbox_(outbox), clock_(clock) {}

    BackendAnswer call(const std::string& name, const nlohmann::json& parameters);

private:
    BackendAnswer sendMailsToReceivers(const nlohmann::json& parameters);
    BackendAnswer isReceiverValid(const nlohmann::json& parameters);
    BackendAnswer removeFileDownloaded(const nlohmann::json& parameters);

    BackendRecordStore& store_;
    const BackendOutbox& outbox_;
    const BackendServerClock& clock_;
};

}  // namespace kestrin::backend
