/*
 * Moves files between the app and the service. A file starts with a name and bytes and no url; a
 * successful upload fills in url_, and from then on the file counts as uploaded and can be
 * downloaded or written into a record through pointer(). fromPointer reads that same value back.
 * Requests go through BackendRequest, and answers given without a request are queued on the main
 * queue.
 */
#include "platform/backend/BackendFile.h"

#include <utility>

#include "platform/backend/BackendError.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {

namespace {

constexpr const char* kTypeKey = "__type";
constexpr const char* kFileType = "File";

}  // namespace

BackendFile::BackendFile(std::string name, std::string url, Bytes data)
    : name_(std::move(name)), url_(std::move(url)), data_(std::move(data)) {}

std::shared_ptr<BackendFile> BackendFile::fileWithName(std::string name, Bytes data) {
    return std::make_shared<BackendFile>(std::move(name), std::string(), std::move(data));
}

std::shared_ptr<BackendFile> BackendFile::fromPointer(const nlohmann::json& value) {
    if (!value.is_object()) return nullptr;
    const auto type = value.find(kTypeKey);
    const auto name = value.find("name");
    const auto url = value.find("url");
    // The order matters: each iterator is compared with end() before it is followed, so a missing
    // key gives null instead of a bad read.
    if (type == value.end() || *type != kFileType || name == value.end() || !name->is_string() ||
        url == value.end() || !url->is_string()) {
        return nullptr;
    }
    const auto nameText = name->get<std::string>();
    const auto urlText = url->get<std::string>();
    // Both texts come from a record and later become path segments, so neither is taken unchecked.
    if (!BackendRequest::isPlainSegment(nameText) || !BackendRequest::isPlainSegment(urlText)) return nullptr;
    return std::make_shared<BackendFile>(nameText, urlText, Bytes{});
}

// BackendObject runs fromPointer over values of this shape before a save, so the three keys here
// must stay the ones it looks for.
nlohmann::json BackendFile::pointer() const { return {{kTypeKey, kFileType}, {"name", name_}, {"url", url_}}; }

void BackendFile::saveInBackgroundWithBlock(Completion completion, Progress progress) {
    // Serves the outcomes known without a request. Queuing them means the completion runs after
    // this method has returned, as it does for a real upload.
    auto finish = [completion](bool succeeded, std::optional<Error> error) {
        DispatchQueue::main()->async([completion, succeeded, error = std::move(error)] {
            if (completion) completion(succeeded, error);
        });
    };
    // The stored url is kept and nothing is sent, so saving twice makes one upload.
    if (isUploaded()) return finish(true, std::nullopt);
    if (!BackendRequest::isPlainSegment(name_)) {
        return finish(false, BackendError::make(kBackendErrorInvalidAnswer, "The file name is not valid."));
    }
    // The exchange leaves data_ definitely empty, so the file does not hold the bytes beside the
    // request that sends them.
    Bytes data = std::exchange(data_, Bytes{});
    // The file stays alive until its upload has answered, on the main queue.
    auto self = shared_from_this();
    BackendRequest::postData("/files/" + name_, std::move(data), std::move(progress),
                             [self, completion](const nlohmann::json& result, const std::optional<Error>& error) {
                                 // url_ is not touched on failure, so isUploaded() stays false.
                                 if (error) {
                                     if (completion) completion(false, error);
                                     return;
                                 }
                                 // A missing url or one that is not a string becomes empty text,
                                 // so the check below has a single value to judge.
                                 const auto url = result.is_object() && result.contains("url") &&
                                                          result["url"].is_string()
                                                      ? result["url"].get<std::string>()
                                                      : std::string();
                                 if (!BackendRequest::isPlainSegment(url)) {
                                     if (completion)
                                         completion(false, BackendError::make(kBackendErrorInvalidAnswer,
                                                                              "The service named no file."));
                                     return;
                                 }
                                 // Set before the completion runs, so the completion can already
                                 // put pointer() into a record.
                                 self->url_ = url;
                                 if (completion) completion(true, std::nullopt);
                             });
}

void BackendFile::getDataInBackgroundWithBlock(DataCompletion completion, Progress progress,
                                               const std::optional<BackendCredential>& credential) const {
    if (!isUploaded()) {
        DispatchQueue::main()->async([completion = std::move(completion)] {
            if (completion) completion({}, BackendError::make(kBackendErrorObjectNotFound, "The file is not stored."));
        });
        return;
    }
    // The path uses the service's url, not the name: a file named "a.jpg" that was stored as
    // "x1-a.jpg" is fetched from "/files/x1-a.jpg".
    BackendRequest::getData("/files/" + url_, std::move(progress), std::move(completion), credential);
}

}  // namespace platform
