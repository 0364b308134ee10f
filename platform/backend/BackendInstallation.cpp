/*
 * Keeps one installation record in step with the service. Requests gather in token_, channels_ and
 * waiting_; saveNext moves them into the record when no save is running, and saved takes the
 * outcome, writes the keychain entry, runs the completions and calls saveNext again for what
 * arrived meanwhile. savedToken_ and savedChannels_ mirror what the service last answered and let
 * an unchanged save skip the request. When the service refuses or no longer finds the record,
 * replaceLostRecord starts a new one with the same values.
 */
#include "platform/backend/BackendInstallation.h"

#include <string.h>

#include <algorithm>
#include <utility>

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendRequest.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/security/Keychain.h"

namespace platform {

namespace {

// The keychain entry holds "<objectId>\n<write secret>", then, once a save
// has succeeded, "\n<token>\n<channel>,<channel>...".
constexpr char kSeparator = '\n';
constexpr char kChannelSeparator = ',';
constexpr const char* kKeychainErrorDomain = "NSOSStatusErrorDomain";

KeychainQuery entryQuery() {
    KeychainQuery query;
    query.service = BackendInstallation::kKeychainService;
    query.account = BackendInstallation::kKeychainAccount;
    return query;
}

void wipeBytes(Bytes& bytes) {
    // clear() alone would only reset the size and leave the bytes in the buffer.
    if (!bytes.empty()) ::explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

}  // namespace

// object_ starts as a new, empty record, so it is set on every path out of here, and an unusable
// entry simply leads to a creation at the first save.
BackendInstallation::BackendInstallation() : object_(BackendObject::objectWithClassName(kClassName)) {
    KeychainItem item;
    if (Keychain::SecItemCopyMatching(entryQuery(), &item) != errSecSuccess) return;
    std::string text(item.data.begin(), item.data.end());
    wipeBytes(item.data);
    // An entry "abc\n<secret>\nff01\nnews,offers" gives the id abc, the token ff01 and the
    // channels news and offers. With no second separator the saved token and channels stay empty,
    // so a waiting token or channel counts as new.
    if (const auto split = text.find(kSeparator); split != std::string::npos) {
        const std::string id = text.substr(0, split);
        std::string secret = text.substr(split + 1);
        std::string saved;
        if (const auto end = secret.find(kSeparator); end != std::string::npos) {
            saved = secret.substr(end + 1);
            secret.erase(end);
        }
        // Both parts must pass before the entry is used: the id becomes part of the request path
        // and the secret a header value.
        auto stored = BackendRequest::isPlainSegment(id) && BackendCredential::isWellFormed(secret)
                          ? BackendObject::fromService(kClassName, {{BackendObject::kObjectIdKey, id}})
                          : nullptr;
        if (stored) {
            stored->setCredential(BackendCredential::writeSecret(std::move(secret)));
            object_ = std::move(stored);
            fromKeychain_ = true;
            const auto tokenEnd = saved.find(kSeparator);
            savedToken_ = saved.substr(0, tokenEnd);
            std::string channels = tokenEnd == std::string::npos ? std::string() : saved.substr(tokenEnd + 1);
            for (std::size_t start = 0; start < channels.size();) {
                // The minimum turns "not found" into the end of the text, which closes the last
                // name. In "a,,b" the names are 0 to 1 and 3 to 4; the empty one between is
                // skipped, and start then becomes 5 and ends the loop.
                const auto end = std::min(channels.find(kChannelSeparator, start), channels.size());
                if (end > start) savedChannels_.push_back(channels.substr(start, end - start));
                start = end + 1;
            }
        }
        // Runs for a rejected secret as well as for one already moved into the credential.
        BackendCredential::wipe(secret);
    }
    BackendCredential::wipe(text);
}

std::string BackendInstallation::deviceTokenText(const Bytes& token) { return ByteCodec::hexEncode(token); }

void BackendInstallation::setDeviceTokenFromData(const Bytes& token) { token_ = deviceTokenText(token); }

void BackendInstallation::saveInBackground(Completion completion) {
    waiting_.push_back(std::move(completion));
    saveWaits_ = true;
    saveNext();
}

void BackendInstallation::subscribeToChannelInBackground(const std::string& channel, Completion completion) {
    // A channel already waiting is not added twice, but the save is still asked for, so this
    // completion gets its own outcome.
    if (std::find(channels_.begin(), channels_.end(), channel) == channels_.end()) channels_.push_back(channel);
    saveInBackground(std::move(completion));
}

// Compares only what waits with the mirror. With news and offers saved, a waiting news needs no
// request, while a waiting alerts does. A record not yet kept in the keychain is always sent, even
// with nothing waiting.
bool BackendInstallation::serviceHoldsWhatWaits() const {
    if (!fromKeychain_ || object_->objectId().empty()) return false;
    if (token_ && *token_ != savedToken_) return false;
    return std::all_of(channels_.begin(), channels_.end(), [this](const std::string& channel) {
        return std::find(savedChannels_.begin(), savedChannels_.end(), channel) != savedChannels_.end();
    });
}

void BackendInstallation::saveNext() {
    // One save at a time: while one runs, saveWaits_ stays set, and saved comes back here to pick
    // it up.
    if (saving_ || !saveWaits_) return;
    saveWaits_ = false;
    if (serviceHoldsWhatWaits()) {
        token_.reset();
        channels_.clear();
        // The list is taken out first, because a completion may ask for another save and so add to
        // waiting_ during the loop.
        for (const auto& completion : std::exchange(waiting_, {})) {
            if (completion) completion(true, std::nullopt);
        }
        return;
    }
    saving_ = true;
    // The object is changed only between saves: a save's answer replaces its values.
    if (token_) object_->setObject(*std::exchange(token_, std::nullopt), kDeviceTokenKey);
    for (const auto& channel : channels_) object_->addUniqueObject(channel, kChannelsKey);
    channels_.clear();
    // Noted now, since the answer gives the object its id and would hide that this was a creation.
    const bool created = object_->objectId().empty();
    std::weak_ptr<BackendInstallation> weak = weak_from_this();
    object_->saveInBackgroundWithBlock([weak, created, completions = std::exchange(waiting_, {})](
                                           bool succeeded, const std::optional<Error>& error) mutable {
        // If the installation is gone by now, the callers still get the outcome, but the keychain
        // entry is not updated.
        if (auto self = weak.lock()) return self->saved(std::move(completions), created, succeeded, error);
        for (const auto& completion : completions) {
            if (completion) completion(succeeded, error);
        }
    });
}

void BackendInstallation::saved(std::vector<Completion> completions, bool created, bool succeeded,
                                std::optional<Error> error) {
    // Cleared before anything else, or the saveNext calls below would return at once.
    saving_ = false;
    if (!succeeded && replaceLostRecord(error)) {
        // The same completions wait for the new record's creation.
        completions.insert(completions.end(), std::make_move_iterator(waiting_.begin()),
                           std::make_move_iterator(waiting_.end()));
        waiting_ = std::move(completions);
        saveWaits_ = true;
        return saveNext();
    }
    if (succeeded) {
        // By now the object holds the service's answer, so the mirror records what the service
        // reports, not what was sent.
        const auto& values = object_->values();
        const auto token = values.find(kDeviceTokenKey);
        savedToken_ = token != values.end() && token->is_string() ? token->get<std::string>() : std::string();
        savedChannels_.clear();
        if (const auto channels = values.find(kChannelsKey); channels != values.end() && channels->is_array())
            for (const auto& channel : *channels)
                if (channel.is_string()) savedChannels_.push_back(channel.get<std::string>());
        const OSStatus status = keepInKeychain();
        if (status == errSecSuccess) {
            // Also covers a record created in this run: later unchanged saves can be skipped, and
            // replaceLostRecord may act on it.
            fromKeychain_ = true;
        } else if (created) {
            // Without the entry the next launch could not find this record and would create
            // another, so the creation counts as failed.
            succeeded = false;
            error = Error::withDescription(kKeychainErrorDomain, status,
                                           "The installation could not be kept in the keychain.");
        }
    }
    for (const auto& completion : completions) {
        if (completion) completion(succeeded, error);
    }
    // A completion may already have started a save; this call then returns without doing anything.
    saveNext();
}

OSStatus BackendInstallation::keepInKeychain() const {
    const auto& credential = object_->credential();
    // An entry without the write secret would be rejected when read back, so none is written.
    if (!credential || credential->kind != BackendCredential::Kind::WriteSecret) return errSecParam;
    KeychainItem item;
    item.service = kKeychainService;
    item.account = kKeychainAccount;
    // The separators are written even around empty parts: with no token and no channels the text
    // ends in two of them, which the constructor reads as nothing saved.
    std::string text = object_->objectId() + kSeparator + credential->value + kSeparator + savedToken_ + kSeparator;
    for (std::size_t i = 0; i < savedChannels_.size(); ++i)
        text += (i ? std::string(1, kChannelSeparator) : std::string()) + savedChannels_[i];
    item.data.assign(text.begin(), text.end());
    BackendCredential::wipe(text);
    const OSStatus status = Keychain::addOrReplace(item);
    wipeBytes(item.data);
    return status;
}

bool BackendInstallation::replaceLostRecord(const std::optional<Error>& error) {
    if (!fromKeychain_ || !error || error->domain != BackendErrorDomain) return false;
    // Other failures, such as code 100 for no connection, say nothing about the record, so it and
    // its entry are kept.
    if (error->code != kBackendErrorForbidden && error->code != kBackendErrorObjectNotFound) return false;
    fromKeychain_ = false;  // once: the new record is created without a credential
    // The new record holds nothing at the service yet, so the mirror must not claim otherwise.
    savedToken_.clear();
    savedChannels_.clear();
    (void)Keychain::SecItemDelete(entryQuery());
    auto fresh = BackendObject::objectWithClassName(kClassName);
    // Copied through setObject so that the values count as changes; the creation then sends them
    // all.
    for (const auto& [key, value] : object_->values().items()) fresh->setObject(value, key);
    object_ = std::move(fresh);
    return true;
}

}  // namespace platform
