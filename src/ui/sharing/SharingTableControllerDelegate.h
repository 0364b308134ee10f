#pragma once

namespace kestrin {

class SharingContactTableViewCell;

// Who opens the address book for the recipient row.
class SharingTableControllerDelegate {
public:
    virtual ~SharingTableControllerDelegate() = default;
    virtual void chooseContact(SharingContactTableViewCell& cell) = 0;
};

}  // namespace kestrin
