#pragma once

/** The reports of ThreadSanitizer, which the run under it (scripts/run-tsan-tests.sh) lets go on
    after a report so that one race does not hide the next: each test during which a report came
    fails, and so does a child process a test started (a forked child, a death test's) that made
    one. The other sanitizers end the process at their first report. In a build without
    ThreadSanitizer nothing is ever reported here. */
namespace KTest
{
    /** The exit status of a child process that made a report (the sanitizers' own). */
    constexpr int kChildSanitizerReportStatus = 66;

    /** The reports printed by this process since it started, or since it was forked. */
    int KgetSanitizerReports();

    /** Ends a child process that a test forked, or a death test's child, with the status, or with
        kChildSanitizerReportStatus when a report came in it. Ends at once, as _exit does: no
        static destruction and no flushing of what the parent had buffered. */
    [[noreturn]] void KendChildProcess (int status);

    /** Installs the listener that fails each test during which a report came. Called by the
        test programs before the tests run. */
    void KinstallSanitizerReportCheck();
}
