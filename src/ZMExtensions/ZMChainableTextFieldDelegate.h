#pragma once

namespace zm {

class ZMChainableTextField;

// Told when the return key is pressed in the last field of a chain.
class ZMChainableTextFieldDelegate {
public:
    virtual ~ZMChainableTextFieldDelegate() = default;
    virtual void chainableTextFieldDidEndChain(ZMChainableTextField& textField) = 0;
};

}  // namespace zm
