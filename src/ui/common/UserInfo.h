/*
 * Bundles an optional topic with one owned and one merely observed object, leaving the parts a
 * factory does not take empty. Both objects are held as void, so a reader must know the real type
 * to cast back.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestrin {

// A small record of a topic, one object it keeps alive and one it only refers to.
class UserInfo {
public:
    UserInfo(std::optional<std::string> topic, std::shared_ptr<void> strongRef, const std::shared_ptr<void>& weakRef)
        : topic_(std::move(topic)), strongRef_(std::move(strongRef)), weakRef_(weakRef) {}

    static std::shared_ptr<UserInfo> topicStrongRefWeakRef(std::optional<std::string> topic,
                                                           std::shared_ptr<void> strongRef,
                                                           const std::shared_ptr<void>& weakRef) {
        return std::make_shared<UserInfo>(std::move(topic), std::move(strongRef), weakRef);
    }
    static std::shared_ptr<UserInfo> withTopic(std::string topic) {
        return std::make_shared<UserInfo>(std::move(topic), nullptr, nullptr);
    }
    // The record does not keep this object alive: the caller needs another owner, or weakRef()
    // soon answers null.
    static std::shared_ptr<UserInfo> withWeakRef(const std::shared_ptr<void>& weakRef) {
        return std::make_shared<UserInfo>(std::nullopt, nullptr, weakRef);
    }

    const std::optional<std::string>& topic() const { return topic_; }
    const std::shared_ptr<void>& strongRef() const { return strongRef_; }
    // Null once the object has gone.
    std::shared_ptr<void> weakRef() const { return weakRef_.lock(); }

private:
    std::optional<std::string> topic_;
    // A shared_ptr<void> keeps the deleter it was created with, so the object is still destroyed
    // as its real type.
    std::shared_ptr<void> strongRef_;
    std::weak_ptr<void> weakRef_;
};

}  // namespace kestrin
