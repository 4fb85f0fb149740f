#include "tests/support/KSanitizerReports.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// The probe that scripts/run-tsan-tests.sh runs before the test programs. Each test races on
// purpose and must FAIL through ThreadSanitizer's report: were the sanitizer not active, or a
// report not turned into a failure of the test it came in, a green run would prove nothing.
// Built only under ThreadSanitizer, never run with the tests.
namespace
{
    /** Two threads write one int that nothing guards. */
    int raceOnTwoThreads()
    {
        int shared = 0;
        std::thread other ([&shared] { ++shared; });
        ++shared;
        other.join();
        return shared;
    }
}

TEST (SanitizerProbe, ARaceInTheTestFailsTheTest)
{
    const int before = KTest::KgetSanitizerReports();
    raceOnTwoThreads();
    EXPECT_EQ (before + 1, KTest::KgetSanitizerReports()) << "the race was reported once";
}

TEST (SanitizerProbe, ARaceInADeathTestsChildFailsTheTest)
{
    KTest::KexpectTrueInOwnProcess ([] { return raceOnTwoThreads() > 0; });
}

// As the tests that fork do: the child ends through KendChildProcess, its parent expects 0.
TEST (SanitizerProbe, ARaceInAForkedChildFailsTheTest)
{
    const auto pid = ::fork();
    ASSERT_NE (-1, pid);
    if (pid == 0)
        KTest::KendChildProcess (raceOnTwoThreads() > 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ (pid, ::waitpid (pid, &status, 0));
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the child's exit status " << WEXITSTATUS (status);
}
