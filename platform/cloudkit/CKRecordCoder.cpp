#include "platform/cloudkit/CKRecordCoder.h"

#include "platform/foundation/PropertyList.h"

namespace platform {
namespace {

constexpr const char* kAssetKey = "asset";
constexpr const char* kSizeKey = "size";
constexpr const char* kReferenceKey = "reference";
constexpr const char* kActionKey = "action";

bool isHash(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A field value in its stored form, or nullopt when the form is unknown.
std::optional<CKRecordValue> scalarField(const Value& value) {
    switch (value.type()) {
        case Value::Type::String:
        case Value::Type::Data:
        case Value::Type::Date:
        case Value::Type::Integer:
        case Value::Type::Real:
            return CKRecordValue::fromValue(value);
        default:
            return std::nullopt;
    }
}

}  // namespace

Value CKRecordCoder::encodeFields(const CKRecord& record, const std::map<std::string, StoredAsset>& assets) {
    Value fields = Value(Value::Dictionary{});
    for (const auto& [key, field] : record.fields()) {
        if (field.type() == CKRecordValue::Type::Asset) {
            const auto it = assets.find(key);
            if (it == assets.end()) continue;
            Value stored = Value(Value::Dictionary{});
            stored.set(kAssetKey, it->second.hash);
            stored.set(kSizeKey, static_cast<long long>(it->second.size));
            fields.set(key, std::move(stored));
        } else if (const auto* reference = field.reference()) {
            Value stored = Value(Value::Dictionary{});
            stored.set(kReferenceKey, reference->recordID().recordName());
            stored.set(kActionKey, static_cast<int>(reference->referenceAction()));
            fields.set(key, std::move(stored));
        } else {
            fields.set(key, field.toValue());
        }
    }
    return fields;
}

Bytes CKRecordCoder::encode(const Value& fields) { return PropertyList::write(fields, PropertyList::Format::Binary); }

std::optional<CKRecordCoder::StoredAsset> CKRecordCoder::storedAsset(const Value& field) {
    if (!field.dictionary()) return std::nullopt;
    const auto* hash = field[kAssetKey].string();
    const auto& size = field[kSizeKey];
    if (!hash || !isHash(*hash) || size.type() != Value::Type::Integer || size.integerOr(-1) < 0) return std::nullopt;
    return StoredAsset{*hash, size.integerOr(0)};
}

std::optional<Value> CKRecordCoder::decode(const Bytes& bytes, Error* error) {
    auto damaged = [error](const std::string& why) -> std::optional<Value> {
        fail(error, Error::withDescription(NSCocoaErrorDomain, NSFileReadCorruptFileError, why));
        return std::nullopt;
    };
    if (bytes.size() > kMaxFieldBytes) return damaged("The stored record is over the size limit");
    auto fields = PropertyList::read(bytes, error);
    if (!fields) return std::nullopt;
    if (!fields->dictionary()) return damaged("The stored record holds no dictionary of fields");
    for (const auto& [key, value] : *fields->dictionary()) {
        if (key.empty()) return damaged("The stored record has a field without a name");
        if (value.dictionary()) {
            if (storedAsset(value)) continue;
            const auto* name = value[kReferenceKey].string();
            const auto action = value[kActionKey].integerOr(-1);
            if (name && !name->empty() && (action == 0 || action == 1)) continue;
            return damaged("The stored record has a field of an unknown form");
        }
        if (!scalarField(value)) return damaged("The stored record has a field of an unknown type");
    }
    return fields;
}

bool CKRecordCoder::applyFields(CKRecord& record, const Value& fields,
                                const std::optional<std::set<std::string>>& desiredKeys,
                                const AssetCheckOut& checkOut) {
    const auto* dictionary = fields.dictionary();
    if (!dictionary) return false;
    for (const auto& [key, value] : *dictionary) {
        if (desiredKeys && !desiredKeys->contains(key)) continue;
        if (auto asset = storedAsset(value)) {
            if (!checkOut) continue;
            if (auto handed = checkOut(*asset)) record.setObjectForKey(key, CKRecordValue(std::move(*handed)));
            continue;
        }
        if (value.dictionary()) {
            const auto* name = value[kReferenceKey].string();
            const auto action = value[kActionKey].integerOr(-1);
            if (!name || (action != 0 && action != 1)) return false;
            record.setObjectForKey(key, CKRecordValue(CKReference(CKRecordID(*name, record.recordID().zoneID()),
                                                                  static_cast<CKReference::Action>(action))));
            continue;
        }
        auto scalar = scalarField(value);
        if (!scalar) return false;
        record.setObjectForKey(key, std::move(*scalar));
    }
    return true;
}

}  // namespace platform
