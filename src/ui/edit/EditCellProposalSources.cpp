/*
 * Holds one set of proposal functions for the whole program, which install replaces as a whole and
 * current reads.
 */
#include "ui/edit/EditCellProposalSources.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

namespace {
EditCellProposalSources::Sources& shared() {
    // Made on first use with empty functions, so callers must test one before calling it.
    static EditCellProposalSources::Sources sources;
    return sources;
}
}  // namespace

void EditCellProposalSources::install(Sources sources) {
    platform::assertMainQueue();
    shared() = std::move(sources);
}

const EditCellProposalSources::Sources& EditCellProposalSources::current() {
    platform::assertMainQueue();
    return shared();
}

}  // namespace kestrin
