/*
 * Checks a simulated fingerprint prompt. The saved settings decide whether a policy can be
 * evaluated and what the next evaluation answers, so save() has to come before the LAContext call
 * it is meant for. Replies arrive on another thread, and the test waits for them.
 */
#include "platform/security/LAContext.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "tests/support/TestDevice.h"

using namespace platform;

namespace {

class LAContextTest : public kestrin::test::TestDevice {};

TEST_F(LAContextTest, AvailabilityAndEnrolmentDecideWhetherAPolicyCanBeEvaluated) {
    struct Case { bool available, enrolled; bool can; long code; };
    const Case cases[] = {
        {true, true, true, 0},
        {false, true, false, LAErrorTouchIDNotAvailable},
        {true, false, false, LAErrorTouchIDNotEnrolled},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(BiometricSettings::save({c.available, c.enrolled, 0}));
        Error error;
        EXPECT_EQ(LAContext().canEvaluatePolicy(LAPolicyDeviceOwnerAuthenticationWithBiometrics, &error), c.can);
        if (!c.can) {
            EXPECT_EQ(error.domain, LAErrorDomain);
            EXPECT_EQ(error.code, c.code);
        }
    }
}

TEST_F(LAContextTest, TheNextAnswerIsRepliedOffTheCallingThread) {
    // An answer of 0 means success; the others must come back unchanged as the error code, -1000
    // included.
    const long answers[] = {0, LAErrorAuthenticationFailed, LAErrorUserCancel, -1000};
    for (long answer : answers) {
        ASSERT_TRUE(BiometricSettings::save({true, true, answer}));
        std::atomic<bool> done{false};
        bool success = false;
        long code = 0;
        const auto caller = std::this_thread::get_id();
        std::thread::id replier;
        LAContext().evaluatePolicy(LAPolicyDeviceOwnerAuthenticationWithBiometrics, "Authenticate to access Kestrin",
                                   [&](bool ok, const Error& error) {
                                       success = ok;
                                       code = error.code;
                                       replier = std::this_thread::get_id();
                                       // Set last, after the plain variables. Once the waiting
                                       // loop sees this atomic flag, those earlier writes are
                                       // visible to the test's thread as well.
                                       done = true;
                                   });
        // The deadline makes a reply that never comes fail the assertion below instead of hanging
        // the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_TRUE(done);
        EXPECT_NE(replier, caller);
        EXPECT_EQ(success, answer == 0);
        EXPECT_EQ(code, answer);
    }
}

}  // namespace
