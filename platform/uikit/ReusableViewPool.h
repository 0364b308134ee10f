#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The reuse side of a table or collection view for one kind of view (cells,
// header/footer views, supplementary views): factories registered by key and
// a pool of views given back, by reuse identifier. `View` needs
// reuseIdentifier(), setReuseIdentifier() and prepareForReuse().
template <class View>
class ReusableViewPool {
public:
    using Factory = std::function<std::shared_ptr<View>(const std::string& reuseIdentifier)>;

    // How a new view from a factory gets its reuse identifier: always the
    // key it was dequeued by, or only when the factory left it without one.
    enum class Stamp { Always, WhenUnset };

    explicit ReusableViewPool(Stamp stamp) : stamp_(stamp) {}

    // Replaces what was registered for the key.
    void registerFactory(const std::string& key, Factory factory) { factories_[key] = std::move(factory); }
    void unregisterFactory(const std::string& key) { factories_.erase(key); }
    bool isRegistered(const std::string& key) const { return factories_.count(key) != 0; }

    // A pooled view of the key after prepareForReuse(), else a new one from the
    // key's factory (called with `reuseIdentifier`); null when the pool is
    // empty and nothing is registered, or when the factory made nothing.
    std::shared_ptr<View> dequeue(const std::string& key, const std::string& reuseIdentifier) {
        auto& pool = pool_[key];
        if (!pool.empty()) {
            auto view = pool.back();
            pool.pop_back();
            view->prepareForReuse();
            return view;
        }
        auto it = factories_.find(key);
        if (it == factories_.end()) return nullptr;
        auto view = it->second(reuseIdentifier);
        if (view && (stamp_ == Stamp::Always || !view->reuseIdentifier())) view->setReuseIdentifier(key);
        return view;
    }

    // Gives a view back to the pool of its reuse identifier; a view without one,
    // or already pooled, is left out (a view handed out twice would show twice).
    void enqueue(const std::shared_ptr<View>& view) {
        if (!view || !view->reuseIdentifier()) return;
        auto& pool = pool_[*view->reuseIdentifier()];
        if (std::find(pool.begin(), pool.end(), view) == pool.end()) pool.push_back(view);
    }

private:
    Stamp stamp_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<View>>> pool_;
};

}  // namespace platform
