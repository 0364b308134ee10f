#include "platform/coredata/SharedTexts.h"

#include <limits>

namespace platform {

std::optional<uint32_t> SharedTexts::share(size_t column, std::string_view text) {
    if (text.size() > kLongestShared) return std::nullopt;
    if (column >= columns_.size()) columns_.resize(column + 1);
    Column& use = columns_[column];
    if (!use.followed) return std::nullopt;
    ++use.seen;
    if (use.last != kNone && *texts_[use.last] == text) return use.last;
    if (auto known = index_.find(text); known != index_.end()) {
        use.last = known->second;
        return known->second;
    }
    ++use.distinct;
    // Mostly different texts: the column is an identifier, its later texts stay in their rows.
    if (use.seen >= kTrialTexts && use.distinct * 2 > use.seen) use.followed = false;
    if (texts_.size() >= std::numeric_limits<uint32_t>::max()) return std::nullopt;
    texts_.push_back(std::make_unique<const std::string>(text));
    index_.emplace(*texts_.back(), static_cast<uint32_t>(texts_.size() - 1));
    use.last = static_cast<uint32_t>(texts_.size() - 1);
    return std::nullopt;  // a first occurrence stays in its row
}

}  // namespace platform
