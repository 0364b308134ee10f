/*
 * Runs two passes as a double buffer. add queues values in the pass at filling_ until it holds
 * 4096, then submit swaps the passes and has the full one counted by a worker. The calling thread
 * goes through wait before it changes counts_ or starts another worker, so two threads never write
 * the counts together. finish counts the last, partly filled pass on the calling thread.
 */
#include "items/SealedValueCounting.h"

#include <system_error>

#include "crypto/DataKeyFactory.h"
#include "crypto/ShortValueBatch.h"
#include "items/PlainWordCounts.h"
#include "platform/dispatch/ProcessorCount.h"

namespace kestrin {

SealedValueCounting::SealedValueCounting(PlainWordCounts& counts)
    : counts_(counts), threaded_(platform::processorsOfThisProcess() > 1) {
    for (Pass& pass : passes_) pass.pending.reserve(kPassValues);
}

SealedValueCounting::~SealedValueCounting() { wait(); }

size_t SealedValueCounting::device(std::string_view deviceID) {
    auto known = devices_.find(deviceID);
    if (known == devices_.end()) {
        known = devices_.emplace(std::string(deviceID), deviceIDs_.size()).first;
        deviceIDs_.emplace_back(deviceID);
    }
    return known->second;
}

void SealedValueCounting::add(size_t place, size_t times, std::span<const uint8_t> sealed, size_t device) {
    if (sealed.empty() || device >= deviceIDs_.size()) return;
    Pass& pass = passes_[filling_];
    // Devices may be registered after this pass began, so its list of batches is widened when an
    // index lies beyond it.
    if (pass.batches.size() <= device) pass.batches.resize(deviceIDs_.size());
    auto& batch = pass.batches[device];
    if (!batch) batch = std::make_unique<ShortValueBatch>(deviceIDs_[device]);
    pass.pending.push_back({place, times, device, batch->add(sealed)});
    if (pass.pending.size() >= kPassValues) submit();
}

void SealedValueCounting::addClear(size_t place, std::string_view clear, size_t times) {
    wait();
    counts_.addText(place, clear, times);
}

void SealedValueCounting::finish() {
    wait();
    count(passes_[filling_]);
}

void SealedValueCounting::submit() {
    // The worker still busy holds the other pass: it ends before that pass is
    // filled again.
    wait();
    // The reference is taken before filling_ flips, so it still names the full pass while add
    // fills the other.
    Pass& full = passes_[filling_];
    filling_ ^= 1;
    if (threaded_) {
        try {
            worker_ = std::thread([this, &full] { count(full); });
            return;
        } catch (const std::system_error&) {
            threaded_ = false;  // no thread to be had: the passes are counted here
        }
    }
    count(full);
}

void SealedValueCounting::count(Pass& pass) {
    for (auto& batch : pass.batches)
        if (batch && batch->count()) batch->decrypt();
    for (const Pending& value : pass.pending) {
        const auto text = pass.batches[value.device]->clearValue(value.index);
        if (text && DataKeyFactory::isDataConsistent(
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text->data()), text->size())))
            counts_.addText(value.place, *text, value.times);
    }
    pass.pending.clear();
    for (auto& batch : pass.batches)
        if (batch) batch->clear();
}

void SealedValueCounting::wait() {
    // No worker is joinable before the first submit or after an earlier wait. Joining here also
    // lets submit assign worker_, as assigning over a joinable thread ends the process.
    if (worker_.joinable()) worker_.join();
}

}  // namespace kestrin
