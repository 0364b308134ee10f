/*
 * Collects entity descriptions, then checks them once and links their relationships. addEntity
 * appends under mutex_ until validate sets frozen_; validate runs check on its first call and
 * keeps a failure in validationError_, which later calls and isValidated consult. check makes two
 * passes, names and index keys first and relationships second, so destinations are resolved
 * against a complete set of entities without duplicates.
 */
#include "platform/coredata/NSManagedObjectModel.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/foundation/MutexLock.h"

namespace platform {

namespace {

// Accepts 1 to 128 characters. The casts to unsigned char matter because std::isalpha and
// std::isalnum have undefined behaviour for negative char values.
bool isIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    auto c0 = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(c0) || c0 == '_')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || u == '_';
    });
}

// Folds case for the name checks, so "Item" and "ITEM" collide as duplicates and "z_x" is as
// reserved as "Z_X".
std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Names starting "Z_" are the store's own (primary key, link tables).
bool isReserved(const std::string& name) { return upper(name).rfind("Z_", 0) == 0; }

Error invalid(const std::string& model, const std::string& what) {
    return coreDataError(NSCoreDataError, "Invalid model \"" + model + "\": " + what);
}

}  // namespace

NSManagedObjectModel::NSManagedObjectModel(std::string name) : name_(std::move(name)) {}

bool NSManagedObjectModel::addEntity(NSEntityDescription entity) {
    MutexLock lock(mutex_);
    if (frozen_) return false;
    auto owned = std::make_unique<NSEntityDescription>(std::move(entity));
    // Must be read before the push_back below: the current size is the position this entity is
    // about to take, 0 for the first.
    owned->index_ = entities_.size();
    // emplace keeps the earlier entry when the name is already present; the duplicate still enters
    // entities_, where check can find it.
    byName_.emplace(owned->name(), entities_.size());
    entities_.push_back(std::move(owned));
    return true;
}

// Takes no lock itself; check calls it while validate already holds mutex_.
const NSEntityDescription* NSManagedObjectModel::entityNamed(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : entities_[it->second].get();
}

bool NSManagedObjectModel::isValidated() const {
    MutexLock lock(mutex_);
    return frozen_ && !validationError_;
}

bool NSManagedObjectModel::validate(Error* error) {
    MutexLock lock(mutex_);
    if (!frozen_) {
        // Set before check runs and kept when it fails, so a rejected model cannot be repaired by
        // adding entities.
        frozen_ = true;
        Error found;
        if (!check(&found)) validationError_ = found;
    }
    if (validationError_) return fail(error, *validationError_);
    return true;
}

bool NSManagedObjectModel::check(Error* error) {
    std::set<std::string> entityNames;
    for (const auto& entity : entities_) {
        const std::string& en = entity->name();
        if (!isIdentifier(en) || isReserved(en)) return fail(error, invalid(name_, "bad entity name \"" + en + "\""));
        if (!entityNames.insert(upper(en)).second)
            return fail(error, invalid(name_, "duplicate entity \"" + en + "\""));

        // Attributes and relationships share this set, so within one entity an attribute and a
        // relationship cannot have the same name.
        std::set<std::string> propertyNames;
        auto addProperty = [&](const std::string& pn) {
            if (!isIdentifier(pn) || isReserved(pn))
                return fail(error, invalid(name_, "bad property name " + en + "." + pn));
            if (!propertyNames.insert(upper(pn)).second)
                return fail(error, invalid(name_, "duplicate property " + en + "." + pn));
            return true;
        };
        for (const auto& a : entity->attributes())
            if (!addProperty(a.name())) return false;
        for (const auto& r : entity->relationships())
            if (!addProperty(r.name())) return false;
        for (const auto& index : entity->indexes()) {
            if (index.empty()) return fail(error, invalid(name_, "empty index on " + en));
            for (const auto& key : index)
                if (!entity->attributeNamed(key))
                    return fail(error, invalid(name_, "index on unknown attribute " + en + "." + key));
        }
    }

    for (const auto& entity : entities_) {
        for (auto& r : entity->relationships_) {
            const std::string where = entity->name() + "." + r.name();
            r.destination_ = entityNamed(r.destinationEntityName());
            if (!r.destination_) return fail(error, invalid(name_, where + " has an unknown destination"));
            if (r.inverseName().empty()) continue;
            const auto* inverse = r.destination_->relationshipNamed(r.inverseName());
            if (!inverse) return fail(error, invalid(name_, where + " has an unknown inverse"));
            // The pair must agree in both directions: if Item.section names "items" on Section as
            // its inverse, Section.items must name "section" and have "Item" as its destination.
            if (inverse->inverseName() != r.name() || inverse->destinationEntityName() != entity->name())
                return fail(error, invalid(name_, where + " and its inverse do not match"));
            if (r.isToMany() && inverse->isToMany())
                return fail(error, invalid(name_, where + ": many-to-many inverses are not supported"));
            // Links this side only; the other side is linked when the loop reaches it.
            r.inverse_ = inverse;
        }
    }
    return true;
}

}  // namespace platform
