/*
 * Carries a request through the calls of the connection: prepareForBody checks its head and makes
 * ready for the body, processBodyData fills a temporary file or body_, bodyDidEnd marks it
 * complete and responseFor answers. An open uploadFd_ is what sends the body to the file instead
 * of memory. A refusal found in prepareForBody waits in refusal_ until responseFor sends it. Since
 * these members are shared by successive requests, reset clears them before a new body is
 * prepared.
 */
#include "backend-server/BackendConnectionHandler.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <system_error>

#include "backend-server/BackendJSONBody.h"

namespace kestrin::backend {

namespace {

// Text that is not valid UTF-8 is written with replacement characters; with the default handler
// dump would throw instead.
platform::HTTPResponse jsonResponse(const BackendAnswer& answer) {
    return platform::HTTPResponse::data(answer.status,
                                        answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                        "application/json; charset=utf-8");
}

BackendAnswer notFound() { return BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "Not found."); }

// Whether the store keeps what the request sends.
bool storesBody(const BackendRoute& route) {
    using Kind = BackendRoute::Kind;
    return route.kind == Kind::UploadFile || route.kind == Kind::CreateRecord || route.kind == Kind::UpdateRecord;
}

}  // namespace

// A connection that goes away in the middle of an upload leaves no temporary file behind.
BackendConnectionHandler::~BackendConnectionHandler() { dropUpload(); }

bool BackendConnectionHandler::supportsMethod(const std::string& method, const std::string&) {
    return method == "GET" || method == "POST";
}

// Returns 0 to let the body in, or the HTTP status that refuses it, with the matching answer left
// in refusal_. The size checks come before the quota and the temporary file, so an oversized
// request takes neither.
int BackendConnectionHandler::prepareForBody(const platform::HTTPRequestHead& head) {
    reset();
    const auto route = BackendRoute::parse(head.method, head.path);
    const std::uint64_t length = head.contentLength.value_or(0);
    if (!route) {
        refusal_ = notFound();
        return 404;
    }
    if (route->takesFile() && length > kMaxFileBytes) {
        refusal_ = BackendAnswer::failure(413, BackendAnswer::kTooLarge, "The file is too large.");
        return 413;
    }
    // A route that takes neither a file nor JSON is refused here whatever length it declares.
    if (!route->takesFile() && (!route->takesJSON() || length > BackendJSONBody::kMaxBytes)) {
        refusal_ = BackendAnswer::failure(413, BackendAnswer::kTooLarge, "The request is too large.");
        return 413;
    }
    // Room for the whole declared body, before any byte of it is read.
    if (storesBody(*route) && !(reservation_ = quota_.reserve(length))) {
        refusal_ = BackendAnswer::failure(507, BackendAnswer::kStorageFull, BackendStoreQuota::kFullMessage);
        return 507;
    }
    if (route->takesFile()) {
        // mkostemp replaces the six X characters in place, so the pattern must be a writable
        // string and holds the real file name afterwards.
        std::string pattern = (store_.uploadsFolder() / ".upload-XXXXXX").string();
        uploadFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);  // owner-only
        if (uploadFd_ < 0) {
            refusal_ = BackendAnswer::failure(500, BackendAnswer::kInternal, "The file could not be stored.");
            return 500;
        }
        // Set only once the file exists, so dropUpload has no path to remove after a failed
        // creation.
        upload_ = pattern;
        return 0;
    }
    body_.reserve(static_cast<size_t>(length));
    return 0;
}

void BackendConnectionHandler::processBodyData(std::string_view chunk) {
    if (uploadFd_ >= 0) {
        // write may take only part of a chunk, so the loop goes on with the rest. After a failure
        // the remaining chunks are skipped, and answerFor turns the flag into a 400.
        while (!chunk.empty() && !uploadFailed_) {
            const ssize_t n = ::write(uploadFd_, chunk.data(), chunk.size());
            if (n <= 0) uploadFailed_ = true;
            else chunk.remove_prefix(static_cast<size_t>(n));
        }
        return;
    }
    // This test keeps body_ within kMaxBytes by the bytes that really arrive, not by the declared
    // length.
    if (body_.size() + chunk.size() <= BackendJSONBody::kMaxBytes) body_.append(chunk);
}

// Without this mark answerFor treats an upload or a JSON body as cut short and refuses it.
void BackendConnectionHandler::bodyDidEnd() { bodyComplete_ = true; }

void BackendConnectionHandler::requestDidFail() { reset(); }

// Can be called at any time and more than once. An empty upload_ means there is no file to remove,
// which is also the state after the store has taken it. The error_code form of remove reports
// failure without throwing, as the destructor needs.
void BackendConnectionHandler::dropUpload() {
    if (uploadFd_ >= 0) ::close(uploadFd_);
    uploadFd_ = -1;
    if (!upload_.empty()) {
        std::error_code code;
        std::filesystem::remove(upload_, code);
        upload_.clear();
    }
}

void BackendConnectionHandler::reset() {
    // The room goes back before the partial upload's file is removed, so that
    // once the file is gone its room is free.
    reservation_.reset();
    dropUpload();
    refusal_.reset();
    body_.clear();
    uploadFailed_ = false;
    bodyComplete_ = false;
}

// The order matters: connectivity and record fetches need no body, an upload is judged by its
// file, and the kinds after that share the JSON parse below.
BackendAnswer BackendConnectionHandler::answerFor(const BackendRoute& route, const BackendCredentials& credentials) {
    using Kind = BackendRoute::Kind;
    if (route.kind == Kind::Connectivity) return BackendAnswer::result("ok");
    if (route.kind == Kind::GetRecord) return fetch(route, credentials);
    if (route.kind == Kind::UploadFile) {
        // fsync comes last, so it runs only on an open descriptor with the whole body written. It
        // brings out a late disk error before the file is handed to the store.
        if (uploadFd_ < 0 || !bodyComplete_ || uploadFailed_ || ::fsync(uploadFd_) != 0) {
            return BackendAnswer::failure(400, BackendAnswer::kInvalidRequest, "The file did not arrive whole.");
        }
        ::close(uploadFd_);
        // Marks the descriptor as closed, or reset would close the same number again, which might
        // by then belong to another open file.
        uploadFd_ = -1;
        auto answer = store_.addFile(route.name, upload_);
        upload_.clear();  // moved into the store, or removed by it
        return answer;
    }
    // A body that did not end is handled like one that does not parse: both give no values and a
    // 400.
    auto values = bodyComplete_ ? BackendJSONBody::parseObject(body_) : std::nullopt;
    if (!values) return BackendAnswer::failure(400, BackendAnswer::kInvalidRequest, "The request is not a JSON object.");
    if (route.kind == Kind::CreateRecord) {
        std::optional<BackendSecret> verifier;
        // checkCreation either refuses or lets the creation go on, and can fill the verifier that
        // is stored with the new record.
        if (auto refusal = BackendShareAccess::checkCreation(route.name, *values, &verifier)) return *refusal;
        return store_.createRecord(route.name, *values, verifier);
    }
    if (route.kind == Kind::UpdateRecord) return update(route, *values, credentials);
    return functions_.call(route.name, *values, credentials);
}

// A writer's change is checked on its own, a key holder's against the stored record, and any other
// role is refused.
BackendAnswer BackendConnectionHandler::update(const BackendRoute& route, const nlohmann::json& changes,
                                               const BackendCredentials& credentials) {
    using Role = BackendShareAccess::Role;
    auto decision = access_.check(route.name, route.id, credentials);
    if (decision.refusal) return *decision.refusal;
    if (decision.role == Role::Writer) {
        if (auto refusal = BackendShareAccess::checkWriterChange(changes)) return *refusal;
        return store_.updateRecord(route.name, route.id, changes);
    }
    if (decision.role == Role::KeyHolder) {
        // isReceipt needs the current record to tell what the change adds. The record may be gone
        // by now, hence the 404.
        const auto record = store_.record(route.name, route.id);
        if (!record) return notFound();
        if (!BackendShareAccess::isReceipt(changes, *record)) {
            return BackendAnswer::forbidden("A holder of the access key can only add its own receipt.");
        }
        auto answer = store_.updateRecord(route.name, route.id, changes);
        // The updated record comes back in the answer, so it is cut down to the public view, as
        // fetch does for a caller who is not the writer.
        if (answer.succeeded()) answer.body["result"] = BackendShareAccess::publicView(answer.body["result"]);
        return answer;
    }
    return BackendAnswer::forbidden("Only the sender of the share can change it.");
}

// A caller without the writer's role is not turned away here unless the access check refuses; it
// gets the public view of the record.
BackendAnswer BackendConnectionHandler::fetch(const BackendRoute& route, const BackendCredentials& credentials) {
    auto decision = access_.check(route.name, route.id, credentials);
    if (decision.refusal) return *decision.refusal;
    auto answer = store_.fetchRecord(route.name, route.id);
    if (answer.succeeded() && decision.role != BackendShareAccess::Role::Writer) {
        answer.body["result"] = BackendShareAccess::publicView(answer.body["result"]);
    }
    return answer;
}

platform::HTTPResponse BackendConnectionHandler::download(const BackendRoute& route,
                                                          const BackendCredentials& credentials) {
    // Refused before any lookup, so a caller without credentials gets the same answer whether or
    // not the file exists.
    if (credentials.empty()) return jsonResponse(BackendAnswer::forbidden());
    const auto unavailable = [] {
        return jsonResponse(
            BackendAnswer::failure(404, BackendAnswer::kObjectNotFound, "The file is not available anymore."));
    };
    // An upload no record holds is never served.
    const auto owner = store_.fileRecord(route.name);
    if (!owner) return unavailable();
    // A file has no access rule of its own: the class and id of the record that holds it decide.
    auto decision = access_.check(owner->first, owner->second, credentials);
    if (decision.refusal) return jsonResponse(*decision.refusal);
    if (decision.role == BackendShareAccess::Role::Stranger) return jsonResponse(BackendAnswer::forbidden());
    // The store may have no servable path, or the file may fail to open; both end in the same 404.
    const auto path = store_.servableFile(route.name);
    auto file = path ? platform::HTTPResponse::file(*path) : std::nullopt;
    if (!file) return unavailable();
    file->addHeader("Content-Type", "application/octet-stream");
    return std::move(*file);
}

std::optional<platform::HTTPResponse> BackendConnectionHandler::responseFor(const platform::HTTPRequestHead& head) {
    // Runs before the request is answered, so a sweep that is due can remove an expired file
    // before this request looks for it.
    store_.sweepIfDue();
    if (refusal_) {
        auto response = jsonResponse(*refusal_);
        reset();
        return response;
    }
    const auto route = BackendRoute::parse(head.method, head.path);
    if (!route) return jsonResponse(notFound());
    const auto credentials = BackendCredentials::parse(head.headers);
    if (!credentials) {
        reset();
        return jsonResponse(BackendAnswer::failure(400, BackendAnswer::kInvalidRequest,
                                                   "A credential must be 64 lower-case hex characters."));
    }
    if (route->kind == BackendRoute::Kind::DownloadFile) {
        // A download uses nothing that was received, so the state and any reserved room are let go
        // before the file is looked up.
        reset();
        return download(*route, *credentials);
    }
    // The answer must be built before reset, because answerFor reads body_ and hands over upload_.
    // The reset then removes an upload that the store did not take and gives back the reservation.
    auto response = jsonResponse(answerFor(*route, *credentials));
    reset();
    return response;
}

}  // namespace kestrin::backend
