#include "platform/cloudkit/CKPushPayload.h"

#include "platform/foundation/PropertyList.h"

namespace platform {
namespace {

std::optional<Value> refuse(Error* error, const std::string& why) {
    fail(error, Error::withDescription(NSCocoaErrorDomain, NSFileReadCorruptFileError, why));
    return std::nullopt;
}

}  // namespace

Value CKPushPayload::make(const CKSubscription& subscription) {
    Value aps = Value(Value::Dictionary{});
    if (const auto& body = subscription.notificationInfo().alertBody) aps.set("alert", *body);
    if (const auto& sound = subscription.notificationInfo().soundName) aps.set("sound", *sound);
    Value fetch = Value(Value::Dictionary{});
    fetch.set("zid", subscription.zoneID().zoneName());
    Value ck = Value(Value::Dictionary{});
    ck.set("sid", subscription.subscriptionID());
    ck.set("fet", std::move(fetch));
    Value payload = Value(Value::Dictionary{});
    payload.set("aps", std::move(aps));
    payload.set("ck", std::move(ck));
    return payload;
}

Bytes CKPushPayload::encode(const Value& payload) { return PropertyList::write(payload, PropertyList::Format::Binary); }

std::optional<Value> CKPushPayload::read(const Bytes& bytes, Error* error) {
    if (bytes.size() > kMaxBytes) return refuse(error, "The push payload is too large");
    auto payload = PropertyList::read(bytes, error);
    if (!payload) return std::nullopt;
    if (!payload->dictionary()) return refuse(error, "The push payload is no dictionary");
    const Value& ck = (*payload)["ck"];
    const Value& aps = (*payload)["aps"];
    if (!ck.dictionary() || !ck["sid"].string() || !ck["fet"].dictionary() || !ck["fet"]["zid"].string()) {
        return refuse(error, "The push payload names no subscription and zone");
    }
    if (!aps.isNull() && !aps.dictionary()) return refuse(error, "The push payload's alert is no dictionary");
    return payload;
}

}  // namespace platform
