/*
 * Puts the main run loop and the clock into the same known state before and after a test, so that
 * neither queued work nor virtual time reaches the next.
 */
#include "tests/support/MainQueueFixture.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"

namespace kestrin::test {

void prepareMainQueue() {
    platform::Clock::useReal();
    platform::MainRunLoop::makeCurrentThreadMain();
    platform::MainRunLoop::reset();
}

void cleanUpMainQueue() {
    platform::MainRunLoop::reset();
    platform::Clock::useReal();
}

void MainQueueFixture::useVirtualClock(double start) { platform::Clock::useVirtual(start); }

}  // namespace kestrin::test
