#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

inline constexpr const char* UIPasteboardChangedNotification = "UIPasteboardChangedNotification";

// The general pasteboard, kept in the process: texts (and data by type) with
// a change count that goes up on every change. Thread-safe.
class UIPasteboard {
public:
    static std::shared_ptr<UIPasteboard> generalPasteboard();
    // Empties the general pasteboard and its change count (tests).
    static void resetGeneralPasteboard();

    std::optional<std::string> string() const;
    // Replaces the content with one text (none empties it); posts UIPasteboardChangedNotification.
    void setString(std::optional<std::string> text);
    std::vector<std::string> strings() const;
    void setStrings(std::vector<std::string> texts);
    bool hasStrings() const;
    // Data of a type (a UTI such as "public.png").
    std::optional<Bytes> dataForPasteboardType(const std::string& type) const;
    void setDataForPasteboardType(const Bytes& data, const std::string& type);
    long changeCount() const;

private:
    void changed();

    mutable Mutex mutex_;
    std::vector<std::string> strings_ KESTRIN_GUARDED_BY(mutex_);
    std::vector<std::pair<std::string, Bytes>> data_ KESTRIN_GUARDED_BY(mutex_);
    long changeCount_ KESTRIN_GUARDED_BY(mutex_) = 0;
};

}  // namespace platform
