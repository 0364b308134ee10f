/*
 * Puts tables of cases through static functions of SyncUploadGate and CloudKitErrorClassifier, so
 * no engine, store or service is set up. The first table gives the verdict on an action from a
 * row's dirty and progress values; the second gives the class and the permanence of an error from
 * its code. Each loop names its current row in a trace, because failures of different rows share
 * one source line.
 */
#include <gtest/gtest.h>

#include "platform/cloudkit/CKError.h"
#include "sync/cloudkit/CloudKitErrorClassifier.h"
#include "sync/cloudkit/SyncUploadGate.h"

namespace kestrin::test {
namespace {

using Verdict = SyncUploadGate::Verdict;
using Action = SyncActionType;

// Every action against every dirty and progress value of a row.
TEST(SyncUploadGateTest, EveryActionAgainstWhatIsOwedAndUnderWay) {
    // A row sets at most one of the last two fields: markDirty goes with Deferred, code with
    // Refused. An update with dirty 1 and progress 2 is Deferred with markDirty 1 and code 0.
    struct Case {
        Action action;
        int64_t dirty;
        int64_t progress;
        Verdict verdict;
        int64_t markDirty;
        long code;
    };
    const Case cases[] = {
        // Nothing under way.
        {Action::Deletion, 0, 0, Verdict::Admitted, 0, 0},
        {Action::Deletion, 2, 0, Verdict::Admitted, 0, 0},
        {Action::Update, 0, 0, Verdict::Admitted, 0, 0},
        {Action::Update, 1, 0, Verdict::Admitted, 0, 0},
        {Action::Update, 2, 0, Verdict::Refused, 0, 4},
        {Action::Update, 3, 0, Verdict::Refused, 0, 4},
        {Action::Creation, 0, 0, Verdict::Admitted, 0, 0},
        {Action::Creation, 2, 0, Verdict::Admitted, 0, 0},
        {Action::Creation, 1, 0, Verdict::Refused, 0, 3},
        {Action::Creation, 3, 0, Verdict::Refused, 0, 3},
        // A call under way: the change is recorded, or refused.
        {Action::Deletion, 0, 1, Verdict::Deferred, 3, 0},
        {Action::Deletion, 1, 2, Verdict::Deferred, 3, 0},
        {Action::Update, 0, 1, Verdict::Deferred, 1, 0},
        {Action::Update, 1, 2, Verdict::Deferred, 1, 0},
        {Action::Update, 0, 3, Verdict::Refused, 0, 2},
        {Action::Creation, 0, 1, Verdict::Refused, 0, 1},
        {Action::Creation, 0, 3, Verdict::Refused, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << static_cast<int>(c.action) << " D " << c.dirty << " P "
                                        << c.progress);
        // All three results are compared in every row, so an admitted action that also asked for a
        // mark would fail.
        const auto decision = SyncUploadGate::decide(c.action, c.dirty, c.progress);
        EXPECT_EQ(decision.verdict, c.verdict);
        EXPECT_EQ(decision.markDirty, c.markDirty);
        EXPECT_EQ(decision.refusalCode, c.code);
    }
}

TEST(SyncUploadGateTest, ServiceErrorsByCodeWhateverTheDomain) {
    struct Case {
        long code;
        CloudKitErrorClass errorClass;
        bool permanent;
    };
    // Permanence does not follow from the class: 27 is Recoverable yet permanent, while 1 is
    // Critical and not permanent.
    const Case cases[] = {
        {3, CloudKitErrorClass::Recoverable, false},  {4, CloudKitErrorClass::Recoverable, false},
        {7, CloudKitErrorClass::Recoverable, false},  {25, CloudKitErrorClass::Recoverable, false},
        {27, CloudKitErrorClass::Recoverable, true},  {1, CloudKitErrorClass::Critical, false},
        {12, CloudKitErrorClass::Critical, true},     {15, CloudKitErrorClass::Critical, true},
        {16, CloudKitErrorClass::Critical, true},     {26, CloudKitErrorClass::Critical, false},
        {0, CloudKitErrorClass::Critical, false},     {29, CloudKitErrorClass::Critical, false},
        {-1, CloudKitErrorClass::Critical, false},    {21, CloudKitErrorClass::FullSyncNeeded, false},
        {14, CloudKitErrorClass::Conflict, false},    {17, CloudKitErrorClass::Conflict, false},
        {19, CloudKitErrorClass::Conflict, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CloudKitErrorClassifier::classOfCode(c.code), c.errorClass);
        // The error carries an arbitrary domain, so the code alone must decide: 12 is permanent
        // here too.
        EXPECT_EQ(CloudKitErrorClassifier::isPermanentFailure(platform::Error("OtherDomain", c.code)), c.permanent);
    }
    // The absence of an error does not count as a permanent failure.
    EXPECT_FALSE(CloudKitErrorClassifier::isPermanentFailure(std::nullopt));
}

}  // namespace
}  // namespace kestrin::test
