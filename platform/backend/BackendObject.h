#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendCredential.h"
#include "platform/backend/BackendFile.h"
#include "platform/foundation/Error.h"

namespace platform {

// A record of the backend service: a class name and values by key (JSON
// values; a file is stored as its pointer). The service gives a saved record
// its "objectId" and "createdAt" (ISO 8601 text, UTC); the client never sets
// them. The first save creates the record ("/classes/<class>"); later saves
// ("/classes/<class>/<objectId>") send only the keys changed since, so two
// clients changing different keys of one record lose nothing, and a list
// grown with `addUniqueObject` is merged by the service with what others
// added meanwhile. The first save's answer holds the record's write secret:
// the object keeps it as its credential (never among its values), and every
// later save and fetch of it sends its credential. Used on the main queue;
// completions run there.
class BackendObject : public std::enable_shared_from_this<BackendObject> {
public:
    using Completion = std::function<void(bool succeeded, const std::optional<Error>& error)>;
    static constexpr const char* kObjectIdKey = "objectId";
    static constexpr const char* kCreatedAtKey = "createdAt";
    // The key of the creation answer that holds the record's write secret.
    static constexpr const char* kWriteSecretKey = "writeSecret";

    static std::shared_ptr<BackendObject> objectWithClassName(std::string className);
    // A record as the service answered it; null unless it is an object with a
    // plain "objectId". A "writeSecret" in the answer becomes its credential.
    static std::shared_ptr<BackendObject> fromService(std::string className, const nlohmann::json& answer);

    const std::string& className() const { return className_; }
    const std::string& objectId() const { return objectId_; }
    // The creation time as the service wrote it; empty before the first save.
    const std::string& createdAt() const { return createdAt_; }

    // The value under the key; null when absent.
    nlohmann::json objectForKey(const std::string& key) const;
    // The file under the key; null when the value is no file of the service.
    std::shared_ptr<BackendFile> fileForKey(const std::string& key) const;
    void setObject(nlohmann::json value, const std::string& key);
    // Sets a file; it must have been uploaded before the record is saved.
    void setFile(const std::shared_ptr<BackendFile>& file, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Adds the value to the list under the key unless it is there; the service
    // adds it to its own copy of the list, which the save brings back.
    void addUniqueObject(const nlohmann::json& value, const std::string& key);
    const nlohmann::json& values() const { return values_; }

    // What the object's saves show the service: the write secret its creation
    // answered, or what was set (a proof of the share's access key); none for
    // a record made elsewhere and fetched without one.
    const std::optional<BackendCredential>& credential() const { return credential_; }
    void setCredential(std::optional<BackendCredential> credential) { credential_ = std::move(credential); }

    void saveInBackgroundWithBlock(Completion completion);
    // Saves without telling anyone the outcome.
    void saveInBackground() { saveInBackgroundWithBlock(nullptr); }

    explicit BackendObject(std::string className);

private:
    bool takeServiceAnswer(const nlohmann::json& answer);
    // What a save sends: every value for a new record, the changes otherwise.
    nlohmann::json changes() const;

    std::string className_;
    std::string objectId_;
    std::string createdAt_;
    nlohmann::json values_ = nlohmann::json::object();
    // Per key changed since the last save: its operation for the service
    // ("Set", "Delete", or "AddUnique" with the values added).
    nlohmann::json pending_ = nlohmann::json::object();
    std::optional<BackendCredential> credential_;
};

}  // namespace platform
