#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestrin {

class PlainWordCounts;
class ShortValueBatch;

// The sealed texts of many items (titles and field values) counted into a
// search's PlainWordCounts as they are read: the values are deciphered pass
// by pass, a pass per device's prepared cipher over a few thousand values,
// and while one pass is deciphered and counted on a worker thread the reader
// fills the next one. The counts are only ever changed by one thread at a
// time: by the worker while it runs, by the reader (addClear) once the
// worker has ended. The sealed copies and clear bytes of a pass stay small
// and are reused by the pass after next; clear bytes are wiped as each pass
// ends. Reads the counts' owner (the reader's thread) and the data keys
// (locked by their factory).
class SealedValueCounting {
public:
    explicit SealedValueCounting(PlainWordCounts& counts);
    // Waits for the worker; what was not deciphered yet is dropped, wiped.
    ~SealedValueCounting();
    SealedValueCounting(const SealedValueCounting&) = delete;
    SealedValueCounting& operator=(const SealedValueCounting&) = delete;

    // The index of a device's cipher, for add.
    size_t device(std::string_view deviceID);
    // A value sealed with `device`'s key, counted `times` times at `place`
    // once deciphered when it is well-formed text. Empty values are skipped.
    void add(size_t place, size_t times, std::span<const uint8_t> sealed, size_t device);
    // A text already in the clear, counted here after the worker has ended.
    void addClear(size_t place, std::string_view clear, size_t times = 1);
    // Deciphers and counts every value added; the counts are complete after it.
    void finish();

    // Values per pass.
    static constexpr size_t kPassValues = 4096;

private:
    struct Pending {
        size_t place;
        size_t times;
        size_t device;
        size_t index;  // in the device's batch
    };
    struct Pass {
        std::vector<std::unique_ptr<ShortValueBatch>> batches;  // by device index, made when first used
        std::vector<Pending> pending;
    };

    void submit();        // hands the filling pass over and fills the other one
    void count(Pass& pass);  // deciphers and counts a pass, then clears it
    void wait();

    PlainWordCounts& counts_;
    std::map<std::string, size_t, std::less<>> devices_;
    std::vector<std::string> deviceIDs_;
    Pass passes_[2];
    size_t filling_ = 0;
    bool threaded_;
    std::thread worker_;
};

}  // namespace kestrin
