#include "tests/support/KSanitizerReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include <pthread.h>

#if defined(__SANITIZE_THREAD__)
 #define K_THREAD_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define K_THREAD_SANITIZER 1
 #endif
#endif

namespace
{
    std::atomic<int> reportsMade { 0 };
    std::atomic<int> reportsOfParent { 0 };
}

#if K_THREAD_SANITIZER
// The runtime calls this after it printed a report that no suppression took (on the thread that
// made it, under the runtime's report lock).
extern "C" void __tsan_on_report (void*)
{
    reportsMade.fetch_add (1);
}
#endif

namespace KTest
{
    namespace
    {
        class SanitizerReportListener : public ::testing::EmptyTestEventListener
        {
        public:
            void OnTestStart (const ::testing::TestInfo&) override { before = KgetSanitizerReports(); }

            void OnTestEnd (const ::testing::TestInfo&) override
            {
                const int made = KgetSanitizerReports() - before;
                if (made > 0)
                    ADD_FAILURE() << "ThreadSanitizer reported " << made << (made == 1 ? " warning" : " warnings")
                                  << " while this test ran (printed above)";
            }

        private:
            int before = 0;
        };
    }

    int KgetSanitizerReports()
    {
        return reportsMade.load() - reportsOfParent.load();
    }

    void KendChildProcess (int status)
    {
        std::_Exit (KgetSanitizerReports() > 0 ? kChildSanitizerReportStatus : status);
    }

    void KinstallSanitizerReportCheck()
    {
        // A forked child counts from the fork: what its parent reported is the parent's.
        pthread_atfork (nullptr, nullptr, [] { reportsOfParent.store (reportsMade.load()); });
        ::testing::UnitTest::GetInstance()->listeners().Append (new SanitizerReportListener());
    }
}
