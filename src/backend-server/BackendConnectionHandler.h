#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backend-server/BackendAnswer.h"
#include "backend-server/BackendFunctions.h"
#include "backend-server/BackendRecordStore.h"
#include "backend-server/BackendRoute.h"
#include "backend-server/BackendStoreQuota.h"
#include "backend-server/BackendShareAccess.h"
#include "platform/net/HTTPConnectionHandler.h"

namespace kestrin::backend {

// One connection of the service: routes each request (BackendRoute), reads a
// JSON body into memory (at most BackendJSONBody::kMaxBytes) or streams an
// uploaded file into the store's uploads folder (at most kMaxFileBytes), and
// answers with the store's or the functions' JSON, or the file's bytes.
// A body that the store keeps (an upload, a record) is given room in the
// quota for its declared length before it is read, or refused 507. Each
// request lets the store sweep the files past their life when one is due.
// The credentials of the request's headers decide what it may do
// (BackendShareAccess): a record is changed by its writer (a key holder only
// adds its receipt), fetched whole by its writer only, and its file served
// to its writer or a key holder.
class BackendConnectionHandler : public platform::HTTPConnectionHandler {
public:
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{512} * 1024 * 1024;

    BackendConnectionHandler(BackendRecordStore& store, BackendFunctions& functions, BackendStoreQuota& quota)
        : store_(store), functions_(functions), quota_(quota), access_(store) {}
    ~BackendConnectionHandler() override;

    bool supportsMethod(const std::string& method, const std::string& path) override;
    int prepareForBody(const platform::HTTPRequestHead& head) override;
    void processBodyData(std::string_view chunk) override;
    void bodyDidEnd() override;
    void requestDidFail() override;
    std::optional<platform::HTTPResponse> responseFor(const platform::HTTPRequestHead& head) override;

private:
    BackendAnswer answerFor(const BackendRoute& route, const BackendCredentials& credentials);
    BackendAnswer update(const BackendRoute& route, const nlohmann::json& changes,
                         const BackendCredentials& credentials);
    BackendAnswer fetch(const BackendRoute& route, const BackendCredentials& credentials);
    platform::HTTPResponse download(const BackendRoute& route, const BackendCredentials& credentials);
    void dropUpload();
    void reset();

    BackendRecordStore& store_;
    BackendFunctions& functions_;
    BackendStoreQuota& quota_;
    std::optional<BackendStoreQuota::Reservation> reservation_;
    BackendShareAccess access_;
    std::optional<BackendAnswer> refusal_;
    std::string body_;
    std::filesystem::path upload_;
    int uploadFd_ = -1;
    bool uploadFailed_ = false;
    bool bodyComplete_ = false;
};

}  // namespace kestrin::backend
