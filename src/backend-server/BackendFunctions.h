#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "backend-server/BackendAnswer.h"
#include "backend-server/BackendCredentials.h"
#include "backend-server/BackendOutbox.h"
#include "backend-server/BackendRecordStore.h"
#include "backend-server/BackendServerClock.h"
#include "backend-server/BackendShareAccess.h"

namespace kestrin::backend {

// The service's cloud functions:
// - "sendMailsToReceivers" {"mail", "objectID"}: for the share's writer only,
//   writes the share's mail to that recipient into the outbox; the address
//   must be one of the record's "receiversMails", mailed at most
//   kMailsPerRecipient times, and the whole service sends at most
//   mailsPerHour mails an hour of its clock (429 past either bound);
// - "isReceiverValid" {"createdAt", "timeToLive"}: succeeds while the
//   server's clock is before the creation time plus the minutes;
// - "removeFileDownloaded" {"senderRequestId", "alreadySent"}: for the
//   share's writer or a key holder, once every recipient of the record is in
//   the list, drops the record's package and keeps the record.
class BackendFunctions {
public:
    static constexpr const char* kShareClass = BackendShareAccess::kShareClass;
    static constexpr const char* kPackageKey = BackendShareAccess::kPackageKey;
    static constexpr int kMailsPerRecipient = 2;
    static constexpr int kDefaultMailsPerHour = 100;

    BackendFunctions(BackendRecordStore& store, const BackendOutbox& outbox, const BackendServerClock& clock,
                     int mailsPerHour = kDefaultMailsPerHour)
        : store_(store), outbox_(outbox), clock_(clock), access_(store), mailsPerHour_(mailsPerHour) {}

    BackendAnswer call(const std::string& name, const nlohmann::json& parameters,
                       const BackendCredentials& credentials);

private:
    BackendAnswer sendMailsToReceivers(const nlohmann::json& parameters, const BackendCredentials& credentials);
    BackendAnswer isReceiverValid(const nlohmann::json& parameters);
    BackendAnswer removeFileDownloaded(const nlohmann::json& parameters, const BackendCredentials& credentials);

    BackendRecordStore& store_;
    const BackendOutbox& outbox_;
    const BackendServerClock& clock_;
    BackendShareAccess access_;
    const int mailsPerHour_;
};

}  // namespace kestrin::backend
