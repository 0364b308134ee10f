/*
 * Turns the bytes of the settings file into a checked BluetoothAirFile, which
 * BluetoothAir::loadDeviceSettings then applies. Parsing is all or nothing: the first bad entry
 * ends it with an error and no partial result. Optional keys may be absent, but most wrong types
 * and out-of-range values are refused.
 */
#include "platform/bluetooth/BluetoothAirFile.h"

#include <cmath>

#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/PropertyList.h"

namespace platform {

namespace {

// Fills in the error and returns the empty optional, so each check can refuse in one statement.
std::optional<BluetoothAirFile> refuse(Error* error, const std::string& why) {
    fail(error, Error::withDescription(NSCocoaErrorDomain, NSFileReadCorruptFileError, "bluetooth.plist: " + why));
    return std::nullopt;
}

}  // namespace

std::optional<BluetoothAirFile> BluetoothAirFile::parse(const Bytes& bytes, Error* error) {
    if (bytes.size() > kMaxFileBytes) return refuse(error, "the file is too large");
    auto root = PropertyList::read(bytes, error);
    if (!root) return std::nullopt;
    if (!root->dictionary()) return refuse(error, "the root is not a dictionary");

    BluetoothAirFile file;
    const Value& power = (*root)["poweredOn"];
    // An absent key keeps the struct's default; only a present value of another type is an error.
    if (!power.isNull()) {
        auto on = power.boolean();
        if (!on) return refuse(error, "poweredOn is not a boolean");
        file.poweredOn = *on;
    }
    const Value& list = (*root)["advertisers"];
    if (list.isNull()) return file;
    if (!list.array()) return refuse(error, "advertisers is not a list");
    if (list.array()->size() > kMaxAdvertisers) return refuse(error, "too many advertisers");
    for (const Value& entry : *list.array()) {
        if (!entry.dictionary()) return refuse(error, "an advertiser is not a dictionary");
        BluetoothAir::Advertiser advertiser;
        const auto* name = entry["name"].string();
        // The length is counted in bytes, not characters, and an empty name is accepted.
        if (!name || name->size() > 248) return refuse(error, "an advertiser has no valid name");
        advertiser.name = *name;
        const auto* hex = entry["manufacturerData"].string();
        if (hex) {
            auto data = ByteCodec::hexDecode(*hex);
            // The limit applies to the decoded bytes, so the text may have twice as many digits.
            if (!data || data->size() > kMaxDataBytes) return refuse(error, "manufacturerData is not short hexadecimal");
            advertiser.manufacturerData = std::move(*data);
        }
        auto rssi = entry["rssi"].integer();
        // Required here, although Advertiser has a default. Both ends of the range are accepted.
        if (!rssi || *rssi < -127 || *rssi > 20) return refuse(error, "rssi is missing or out of range");
        advertiser.rssi = static_cast<int>(*rssi);
        auto interval = entry["interval"].real();
        // The finite check is needed for NaN, which would pass both comparisons. The lower bound
        // limits an advertiser to about ten sightings a second.
        if (!interval || !std::isfinite(*interval) || *interval < 0.1 || *interval > 3600) {
            return refuse(error, "interval is missing or out of range");
        }
        advertiser.interval = *interval;
        const Value& services = entry["services"];
        // Without services the list stays empty, and such an advertiser is heard by every scan.
        if (!services.isNull()) {
            if (!services.array() || services.array()->size() > 8) return refuse(error, "services is not a short list");
            for (const Value& service : *services.array()) {
                // Checks type and length only, so a short form such as "180D" passes as well as
                // the full 36 characters.
                if (!service.string() || service.string()->size() > 36) return refuse(error, "a service is not a UUID text");
                advertiser.serviceUUIDs.push_back(*service.string());
            }
        }
        file.advertisers.push_back(std::move(advertiser));
    }
    return file;
}

}  // namespace platform
