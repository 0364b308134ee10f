/*
 * Holds a record in two layers: values_ is the content as this client sees it, pending_ the
 * operations the service has not yet taken. The setters change both, changes() turns them into a
 * request body, and a save posts that body and hands the answer to takeServiceAnswer, which
 * replaces values_ and empties pending_. Callers therefore change the object only between saves,
 * since an answer overwrites whatever was set while it was on its way. A failed save leaves both
 * layers as they were.
 */
#include "platform/backend/BackendObject.h"

#include <algorithm>
#include <utility>

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendRequest.h"
#include "platform/dispatch/DispatchQueue.h"

namespace platform {

namespace {

// Keys the service sets; a client never sends them.
bool isServiceKey(const std::string& key) {
    return key == BackendObject::kObjectIdKey || key == BackendObject::kCreatedAtKey ||
           key == BackendObject::kWriteSecretKey;
}

}  // namespace

BackendObject::BackendObject(std::string className) : className_(std::move(className)) {}

std::shared_ptr<BackendObject> BackendObject::objectWithClassName(std::string className) {
    return std::make_shared<BackendObject>(std::move(className));
}

std::shared_ptr<BackendObject> BackendObject::fromService(std::string className, const nlohmann::json& answer) {
    auto object = std::make_shared<BackendObject>(std::move(className));
    if (!object->takeServiceAnswer(answer)) return nullptr;
    return object;
}

// Validates before it assigns: an answer that is no object or has no usable id returns false with
// the record untouched. Otherwise the answer replaces all values, so a key it lacks is gone here
// too.
bool BackendObject::takeServiceAnswer(const nlohmann::json& answer) {
    if (!answer.is_object()) return false;
    const auto id = answer.find(kObjectIdKey);
    // The id becomes a path segment of later saves, hence the check.
    if (id == answer.end() || !id->is_string() || !BackendRequest::isPlainSegment(id->get<std::string>())) return false;
    const auto created = answer.find(kCreatedAtKey);
    objectId_ = id->get<std::string>();
    createdAt_ = created != answer.end() && created->is_string() ? created->get<std::string>() : std::string();
    values_ = nlohmann::json::object();
    pending_ = nlohmann::json::object();
    for (const auto& [key, value] : answer.items()) {
        // The write secret is left out so that objectForKey cannot return it and no request body
        // carries it; it lives in credential_ alone.
        if (key != kObjectIdKey && key != kCreatedAtKey && key != kWriteSecretKey) values_[key] = value;
    }
    // Only a creation answers the write secret; later answers keep the one held.
    if (const auto secret = answer.find(kWriteSecretKey);
        secret != answer.end() && secret->is_string() && BackendCredential::isWellFormed(secret->get_ref<const std::string&>())) {
        credential_ = BackendCredential::writeSecret(secret->get<std::string>());
    }
    return true;
}

nlohmann::json BackendObject::objectForKey(const std::string& key) const {
    // The id and creation time are held outside values_, so they are answered separately; as with
    // other keys, null means not set.
    if (key == kObjectIdKey) return objectId_.empty() ? nlohmann::json() : nlohmann::json(objectId_);
    if (key == kCreatedAtKey) return createdAt_.empty() ? nlohmann::json() : nlohmann::json(createdAt_);
    const auto found = values_.find(key);
    return found == values_.end() ? nlohmann::json() : *found;
}

std::shared_ptr<BackendFile> BackendObject::fileForKey(const std::string& key) const {
    const auto found = values_.find(key);
    // Null covers both a missing key and a value that does not name a file.
    return found == values_.end() ? nullptr : BackendFile::fromPointer(*found);
}

void BackendObject::setObject(nlohmann::json value, const std::string& key) {
    if (isServiceKey(key)) return;
    values_[key] = std::move(value);
    // Only the kind is noted; changes() reads the value from values_ when sending, so after
    // several sets of a key the last value goes out.
    pending_[key] = {{"__op", "Set"}};
}

void BackendObject::setFile(const std::shared_ptr<BackendFile>& file, const std::string& key) {
    if (file) setObject(file->pointer(), key);
}

void BackendObject::removeObjectForKey(const std::string& key) {
    if (isServiceKey(key)) return;
    values_.erase(key);
    // Replaces whatever operation waited for the key, so a set followed by a removal sends just
    // the removal.
    pending_[key] = {{"__op", "Delete"}};
}

// Updates the local list and, apart from it, the operation to send. The value joins the operation
// even if the local list already holds it.
void BackendObject::addUniqueObject(const nlohmann::json& value, const std::string& key) {
    if (isServiceKey(key)) return;
    auto& list = values_[key];
    if (!list.is_array()) list = nlohmann::json::array();
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    auto& pending = pending_[key];
    const std::string kind = pending.is_object() ? pending.value("__op", "") : "";
    // A waiting set or delete means the service's list is to be replaced, so adding to it would
    // start from the wrong content. After a delete, adding "a" leaves ["a"] locally and sends that
    // list as a set.
    if (kind == "Set" || kind == "Delete") {
        // The whole list is sent, as this client now holds it.
        pending = {{"__op", "Set"}};
        return;
    }
    // Later additions join the same operation: adding news, then offers, then news again sends
    // "objects" with news and offers once each.
    if (kind != "AddUnique") pending = {{"__op", "AddUnique"}, {"objects", nlohmann::json::array()}};
    auto& objects = pending["objects"];
    if (std::find(objects.begin(), objects.end(), value) == objects.end()) objects.push_back(value);
}

nlohmann::json BackendObject::changes() const {
    // A new record has nothing at the service to apply operations to, so its plain values are sent
    // whole.
    if (objectId_.empty()) return values_;
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [key, operation] : pending_.items()) {
        const std::string kind = operation.value("__op", "");
        if (kind == "Set") {
            // The lookup is guarded because operator[] on a const JSON object must not be given a
            // missing key.
            body[key] = values_.contains(key) ? values_[key] : nlohmann::json();
        } else {
            // Deletes and unique additions already have the form the request carries.
            body[key] = operation;
        }
    }
    return body;
}

void BackendObject::saveInBackgroundWithBlock(Completion completion) {
    auto fail = [&completion](const std::string& message) {
        // The block outlives this call, so it takes its own copy of the completion, which fail
        // itself holds only by reference.
        DispatchQueue::main()->async([completion, message] {
            if (completion) completion(false, BackendError::make(kBackendErrorInvalidAnswer, message));
        });
    };
    if (!BackendRequest::isPlainSegment(className_)) return fail("The class name is not valid.");
    for (const auto& [key, value] : values_.items()) {
        // Looks at top-level values only. One with a "__type" must read back as a file with a
        // plain name and url, or nothing is sent.
        if (value.is_object() && value.contains("__type") && !BackendFile::fromPointer(value)) {
            return fail("The file of \"" + key + "\" is not uploaded.");
        }
    }
    std::string path = "/classes/" + className_;
    // Without an id the path is "/classes/Installation", say, and creates; with the id abc it is
    // "/classes/Installation/abc" and changes that record.
    if (!objectId_.empty()) path += "/" + objectId_;
    auto self = shared_from_this();
    // A new record goes without a credential: the service makes its secret.
    const auto credential = objectId_.empty() ? std::nullopt : credential_;
    // The body is fixed at this point; self keeps the object alive until the answer has been
    // handled.
    BackendRequest::postJSON(path, changes(), [self, completion](const nlohmann::json& result,
                                                               const std::optional<Error>& error) {
        if (error) {
            if (completion) completion(false, error);
            return;
        }
        // Taken before the completion runs, so the completion already sees the new id and values.
        if (!self->takeServiceAnswer(result)) {
            if (completion)
                completion(false, BackendError::make(kBackendErrorInvalidAnswer, "The service sent no record."));
            return;
        }
        if (completion) completion(true, std::nullopt);
    }, credential);
}

}  // namespace platform
