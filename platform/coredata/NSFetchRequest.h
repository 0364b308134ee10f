#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"

namespace platform {

// What to fetch: the objects of one entity that match a predicate (all when
// none), in the order of the sort descriptors (store order when none), at
// most `fetchLimit` of them (0: no limit). The same request counts with
// NSManagedObjectContext::countForFetchRequest.
// With `returnsObjectsAsFaults` or a `fetchBatchSize`, objects not yet in the
// context come as faults holding only their key; touching one fills every
// fault of its batch (`fetchBatchSize` objects in result order, 0: the whole
// result) in one query. Both are off by default: rows come filled.
// With `partialAttributes` (and no faults asked for), objects not yet in the
// context come holding only those attributes, the sort keys and their to-one
// keys; the first access to any other attribute of one of them reads the
// rest of its row, together with the rest of the rows of the objects fetched
// next to it, in one query. Nobody sees a difference but in what is read
// when: a list asks for what its rows show.
class NSFetchRequest {
public:
    explicit NSFetchRequest(std::string entityName) : entityName_(std::move(entityName)) {}
    static NSFetchRequest fetchRequestWithEntityName(std::string entityName) {
        return NSFetchRequest(std::move(entityName));
    }

    const std::string& entityName() const { return entityName_; }

    const std::shared_ptr<const NSPredicate>& predicate() const { return predicate_; }
    void setPredicate(std::shared_ptr<const NSPredicate> predicate) { predicate_ = std::move(predicate); }

    const std::vector<NSSortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(std::vector<NSSortDescriptor> descriptors) { sortDescriptors_ = std::move(descriptors); }

    size_t fetchLimit() const { return fetchLimit_; }
    void setFetchLimit(size_t limit) { fetchLimit_ = limit; }

    bool returnsObjectsAsFaults() const { return returnsObjectsAsFaults_; }
    void setReturnsObjectsAsFaults(bool faults) { returnsObjectsAsFaults_ = faults; }
    size_t fetchBatchSize() const { return fetchBatchSize_; }
    void setFetchBatchSize(size_t size) { fetchBatchSize_ = size; }

    // Names of attributes of the entity; unknown names are left out. Empty: every attribute.
    const std::vector<std::string>& partialAttributes() const { return partialAttributes_; }
    void setPartialAttributes(std::vector<std::string> names) { partialAttributes_ = std::move(names); }

private:
    std::string entityName_;
    std::shared_ptr<const NSPredicate> predicate_;
    std::vector<NSSortDescriptor> sortDescriptors_;
    size_t fetchLimit_ = 0;
    bool returnsObjectsAsFaults_ = false;
    size_t fetchBatchSize_ = 0;
    std::vector<std::string> partialAttributes_;
};

}  // namespace platform
