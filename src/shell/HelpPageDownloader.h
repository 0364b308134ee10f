#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// Downloads one help page off the main thread through the URL session: https
// (plain http only on this machine), a time-out for the whole transfer, a
// bounded size, status 200 required. The text is decoded with the charset of
// the answer's headers, else as UTF-8. The completion runs once on the main
// queue, unless the download is cancelled first. Main thread.
class HelpPageDownloader {
public:
    static constexpr double kTimeoutSeconds = 10;
    static constexpr std::size_t kMaxPageBytes = 2 * 1024 * 1024;
    // Localisation keys of the failures found here.
    static constexpr const char* kBadStatusMessage = "The help page could not be loaded (HTTP %@).";
    static constexpr const char* kBadCharsetMessage = "The help page uses a text encoding that cannot be read.";

    struct Page {
        std::string html;
        // The address that answered, after redirects.
        std::string address;
    };
    using Completion = std::function<void(std::optional<Page> page, std::optional<platform::Error> error)>;

    // Starts the download of `url`; keep the answer to be able to cancel.
    static std::shared_ptr<HelpPageDownloader> download(const std::string& url, Completion completion);
    // Stops the download; the completion will not run.
    void cancel();

    HelpPageDownloader() = default;
    HelpPageDownloader(const HelpPageDownloader&) = delete;
    HelpPageDownloader& operator=(const HelpPageDownloader&) = delete;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace kestrin
