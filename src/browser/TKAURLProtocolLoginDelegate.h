#pragma once

#include <optional>

namespace kestrin {

class TKAURLProtocol;

// The object the HTTP hook asks before it shows its credential dialog.
class TKAURLProtocolLoginDelegate {
public:
    virtual ~TKAURLProtocolLoginDelegate() = default;
    // nullopt: the delegate does not answer and the dialog shows. false: no
    // dialog; with `cancel` set the challenge is cancelled, else answered
    // with the values the request already holds (when both are non-empty).
    virtual std::optional<bool> shouldPresentLoginDialog(TKAURLProtocol& /*hook*/, bool* /*cancel*/) {
        return std::nullopt;
    }
};

}  // namespace kestrin
