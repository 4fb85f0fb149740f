#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <optional>

namespace KTest
{
    namespace
    {
        class ProcessStateListener : public ::testing::EmptyTestEventListener
        {
        public:
            void OnTestStart (const ::testing::TestInfo&) override { before = KdescribeProcessState(); }

            void OnTestEnd (const ::testing::TestInfo&) override
            {
                // Not kept between tests: the framework's leak detector counts string arrays
                // that outlive the program's end.
                const auto changes = KcompareProcessState (*before, KdescribeProcessState());
                before.reset();
                if (changes.isEmpty())
                    return;

                ADD_FAILURE() << "The test left process-wide state changed (use the piece's reset in the fixture):\n  "
                              << changes.joinIntoString ("\n  ").toStdString();
                KresetProcessState();
            }

        private:
            std::optional<juce::StringArray> before;
        };
    }

    void KinstallProcessStateCheck()
    {
        KrememberStartingEnvironment();

        // Every test starts from the state the resets give.
        KresetProcessState();
        ::testing::UnitTest::GetInstance()->listeners().Append (new ProcessStateListener());
    }
}
