#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// Helpers that change arrays in place, among them two-level arrays (sections
// of rows) addressed by section and row. An index outside the arrays changes
// nothing and answers false (or null).
namespace util {

// Appends the object and answers true; answers false for nullopt.
template <class T>
bool addObjectIfNotNil(std::vector<T>& array, const std::optional<T>& object) {
    if (!object) return false;
    array.push_back(*object);
    return true;
}

// Appends the object and answers true; answers false for an empty pointer.
template <class T>
bool addObjectIfNotNil(std::vector<std::shared_ptr<T>>& array, const std::shared_ptr<T>& object) {
    if (!object) return false;
    array.push_back(object);
    return true;
}

// The element at (section, row), or null when outside the arrays.
template <class T>
const T* objectAtIndexPath(const std::vector<std::vector<T>>& array, size_t section, size_t row) {
    if (section >= array.size() || row >= array[section].size()) return nullptr;
    return &array[section][row];
}

// Inserts before the row (the row may be one past the end of its section).
template <class T>
bool insertObject(std::vector<std::vector<T>>& array, T object, size_t section, size_t row) {
    if (section >= array.size() || row > array[section].size()) return false;
    array[section].insert(array[section].begin() + static_cast<std::ptrdiff_t>(row), std::move(object));
    return true;
}

template <class T>
bool replaceObjectAtIndexPath(std::vector<std::vector<T>>& array, size_t section, size_t row, T object) {
    if (section >= array.size() || row >= array[section].size()) return false;
    array[section][row] = std::move(object);
    return true;
}

template <class T>
bool removeObjectAtIndexPath(std::vector<std::vector<T>>& array, size_t section, size_t row) {
    if (section >= array.size() || row >= array[section].size()) return false;
    array[section].erase(array[section].begin() + static_cast<std::ptrdiff_t>(row));
    return true;
}

}  // namespace util
