#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Value.h"

// Helpers over arrays. Empty arrays are fine everywhere.
namespace Utils {

// One asynchronous step: handles an element, then calls `next` (once, from any
// thread) to let the following element start.
template <class T>
using ConsecutiveStep = std::function<void(const T& element, std::function<void()> next)>;

namespace detail {

// The state of one run of executeConsecutiveBlock. Steps that call `next`
// before returning are looped over rather than nested, so a long array never
// deepens the stack.
template <class T>
struct ConsecutiveRun {
    std::vector<T> elements;
    // Set before the run is shared, then read and written under `mutex`.
    size_t remaining = 0;
    ConsecutiveStep<T> step;
    std::function<void(bool)> completion;
    platform::Mutex mutex;
    bool inStep KESTRIN_GUARDED_BY(mutex) = false;
    bool resumeRequested KESTRIN_GUARDED_BY(mutex) = false;

    static void drive(const std::shared_ptr<ConsecutiveRun>& run) {
        while (true) {
            size_t index = 0;
            {
                platform::MutexLock lock(run->mutex);
                if (run->remaining == 0) break;
                index = --run->remaining;
                run->inStep = true;
                run->resumeRequested = false;
            }
            auto called = std::make_shared<std::atomic<bool>>(false);
            std::function<void()> next = [run, called] {
                if (called->exchange(true)) return;  // a second call would run steps twice
                {
                    platform::MutexLock lock(run->mutex);
                    if (run->inStep) {  // still inside the step: the loop below goes on
                        run->resumeRequested = true;
                        return;
                    }
                }
                drive(run);
            };
            run->step(run->elements[index], std::move(next));
            platform::MutexLock lock(run->mutex);
            run->inStep = false;
            if (!run->resumeRequested) return;  // goes on when the step calls next, or never
        }
        if (run->completion) run->completion(true);
    }
};

}  // namespace detail

// Runs the step on each element one after the other, starting with the LAST
// element; each step starts only once the previous one has called its `next`,
// on the thread that called it. After the first element the completion (when
// given) is called with true; an empty array calls it at once. A step that
// never calls `next` ends the run without a completion. The elements are
// copied once; the caller's array may change afterwards.
template <class T>
void executeConsecutiveBlock(const std::vector<T>& array, std::type_identity_t<ConsecutiveStep<T>> step,
                             std::function<void(bool)> completion = {}) {
    auto run = std::make_shared<detail::ConsecutiveRun<T>>();
    run->elements = array;
    run->remaining = array.size();
    run->step = std::move(step);
    run->completion = std::move(completion);
    if (!run->step) run->remaining = 0;
    detail::ConsecutiveRun<T>::drive(run);
}

// A copy without the last element; an empty array gives an empty array.
template <class T>
std::vector<T> arrayByDeletingLastObject(const std::vector<T>& array) {
    if (array.empty()) return {};
    return std::vector<T>(array.begin(), array.end() - 1);
}

// The texts joined with no separator; "" for an empty array.
std::string concatenatedArrayString(const std::vector<std::string>& array);

// Every text followed by the separator, the last one too ("a,b," for a and b
// with ","); "" for an empty array.
std::string concatenatedArrayStringWithCharacter(const std::vector<std::string>& array,
                                                 const std::string& separator);

// The values of `key` over dictionary elements, in order, absent ones skipped.
platform::Value::Array arrayWithKey(const platform::Value::Array& array, const std::string& key);

// The first element whose value for `key` equals `value`; nullopt when none.
// A null value never matches.
std::optional<platform::Value> objectWithKey(const platform::Value::Array& array, const std::string& key,
                                             const platform::Value& value);

// Every text followed by "<br/>"; "" for an empty array.
std::string htmlList(const std::vector<std::string>& array);

}  // namespace Utils
