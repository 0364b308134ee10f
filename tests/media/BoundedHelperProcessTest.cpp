/*
 * Runs BoundedHelperProcess on small shell scripts and checks what each run reports: how the
 * helper ended, its exit status, its output and its time. A script is written into the test's
 * folder, then given to run() with an input, a cap on the output and a pair of limits. Some tests
 * also look at the test process itself afterwards, for children left to reap or descriptors left
 * open.
 */
#include "media/BoundedHelperProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"

namespace {

using Outcome = BoundedHelperProcess::Outcome;
using namespace std::chrono_literals;

using media::test::noChildLeft;
using media::test::openDescriptorCount;

class BoundedHelperProcessTest : public media::test::MediaTestCase {
protected:
    std::filesystem::path script(const std::string& name, const std::string& body) const {
        media::test::writeScript(file(name), body);
        return file(name);
    }
};

TEST_F(BoundedHelperProcessTest, TellsHowTheHelperEnded) {
    // The cases that must end by the clock get a short bound; the others a
    // bound no loaded machine reaches, so that only what they test ends them.
    const BoundedHelperProcess::Limits shortBound{400ms, std::size_t(256) << 20};
    const BoundedHelperProcess::Limits longBound{30s, std::size_t(256) << 20};
    struct Case {
        const char* name;
        std::filesystem::path program;
        BoundedHelperProcess::Limits limits;
        Outcome outcome;
        int exitStatus;
    };
    // An exit status of -1 goes with the endings that have no exit code: a signal, a kill at a
    // bound, a program never started. In "leave" the shell ends at once, but its background sleep
    // still holds the inherited output, so the answer has no end within 400 ms. In "flood" the cap
    // of 1 MiB ends the run.
    const std::vector<Case> cases{
        {"answered", script("answer", "cat >/dev/null; printf answer"), longBound, Outcome::Finished, 0},
        {"refused its input", script("refuse", "exit 4"), longBound, Outcome::Failed, 4},
        {"crashed", script("crash", "kill -SEGV $$"), longBound, Outcome::Failed, -1},
        {"never ended", script("hang", "exec sleep 30"), shortBound, Outcome::TimedOut, -1},
        {"left a process answering", script("leave", "sleep 5 &"), shortBound, Outcome::TimedOut, -1},
        {"answered without end", script("flood", "exec cat /dev/zero"), longBound, Outcome::TooLong, -1},
        {"does not exist", file("missing"), longBound, Outcome::NotStarted, -1},
        {"named by a relative path", "bin/true", longBound, Outcome::NotStarted, -1},
    };
    // Scripts such as "refuse" never read this mebibyte, and their own ending must still be what
    // run() reports.
    const std::vector<std::uint8_t> input(1 << 20, 'x');
    const auto descriptors = openDescriptorCount();
    for (const auto& c : cases) {
        const auto result = BoundedHelperProcess::run(c.program, input, 1 << 20, c.limits);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.reason();
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.name;
        const std::string answered(result.output.begin(), result.output.end());
        EXPECT_EQ(answered, c.outcome == Outcome::Finished ? "answer" : "") << c.name;
        // Killed at the bound: never long after it.
        EXPECT_LT(result.elapsed, c.limits.time + 2s) << c.name;
        EXPECT_TRUE(noChildLeft()) << c.name;
        EXPECT_EQ(openDescriptorCount(), descriptors) << c.name;
    }
}

TEST_F(BoundedHelperProcessTest, TheHelperGetsItsInputWhileItAnswersAndNothingElseOfTheApp) {
    // A descriptor of the app left open across exec: the helper must not see it.
    const int devNull = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    // F_DUPFD takes the lowest free number from 50 up, and the copy does not have close-on-exec
    // set, so nothing but the launch of the helper can keep it out.
    const int inherited = ::fcntl(devNull, F_DUPFD, 50);
    ::close(devNull);
    ASSERT_GE(inherited, 50);
    const auto echo = script("echo", "[ -e /proc/$$/fd/" + std::to_string(inherited) + " ] && exit 9\nexec cat");
    // More than a socket holds, both ways at once.
    std::vector<std::uint8_t> input(8 << 20);
    // The bytes run 0, 7, ... 252, 3 and repeat only after 256, so that lost or swapped stretches
    // show.
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::uint8_t(i * 7);
    const auto result = BoundedHelperProcess::run(echo, input, input.size(), {5s, std::size_t(256) << 20});
    ::close(inherited);
    EXPECT_EQ(result.outcome, Outcome::Finished) << result.reason();
    EXPECT_TRUE(result.output == input);
}

TEST_F(BoundedHelperProcessTest, SeveralThreadsRunHelpersAtOnce) {
    const auto answer = script("answer", "cat >/dev/null; printf done");
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed; the counts are read after the
    // joins.
    std::vector<int> finished(8, 0);
    for (std::size_t t = 0; t < finished.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const std::vector<std::uint8_t> input(1000, std::uint8_t(t));
                const auto result = BoundedHelperProcess::run(answer, input, 16, {5s, std::size_t(256) << 20});
                if (result.outcome == Outcome::Finished && result.output.size() == 4) ++finished[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int count : finished) EXPECT_EQ(count, 5);
    // This asks about any child of the process, so it must wait until the threads are joined.
    EXPECT_TRUE(noChildLeft());
}

}  // namespace
