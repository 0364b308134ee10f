#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendRequest.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace platform {

// A file of the backend service: made from a name and bytes and uploaded, or
// named by a record's value ({"__type": "File", "name": ..., "url": ...}) and
// downloaded. Uploads go to "/files/<name>", downloads come from
// "/files/<url>"; the service makes the url. Used on the main queue; every
// completion and progress report (an integer percentage) runs there.
class BackendFile : public std::enable_shared_from_this<BackendFile> {
public:
    using Completion = std::function<void(bool succeeded, const std::optional<Error>& error)>;
    using DataCompletion = BackendRequest::DataCompletion;
    using Progress = BackendRequest::Progress;

    // A file still to upload; the name must be one plain path segment.
    static std::shared_ptr<BackendFile> fileWithName(std::string name, Bytes data);
    // The file a record's value names; null unless the value is a file of the
    // service with a plain name and url.
    static std::shared_ptr<BackendFile> fromPointer(const nlohmann::json& value);

    const std::string& name() const { return name_; }
    // The service's name of the stored file; empty until uploaded.
    const std::string& url() const { return url_; }
    bool isUploaded() const { return !url_.empty(); }
    // The value that stands for the file in a record.
    nlohmann::json pointer() const;

    // Uploads the bytes (they are let go once sent). A file already uploaded
    // succeeds at once.
    void saveInBackgroundWithBlock(Completion completion, Progress progress);
    // Downloads the stored file's bytes. The service serves a record's file
    // only to the record's write secret or a right proof of its access key.
    void getDataInBackgroundWithBlock(DataCompletion completion, Progress progress,
                                      const std::optional<BackendCredential>& credential = std::nullopt) const;

    BackendFile(std::string name, std::string url, Bytes data);

private:
    std::string name_;
    std::string url_;
    Bytes data_;
};

}  // namespace platform
