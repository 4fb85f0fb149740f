#pragma once

#include <juce_core/juce_core.h>

namespace KTest
{
    /** Makes every assertion of the framework (jassert) fail the running test: misuse that a
        test provokes without meaning to must not pass unseen. Called by the test programs. */
    void KinstallAssertionHook();

    /** Removes the hook; called before the test program ends. */
    void KremoveAssertionHook();

    /** For a test that provokes an assertion on purpose: while this lives, assertions are
        counted instead of failing the test, and when it ends the test fails unless at least
        one fired. Scopes may nest; the innermost counts. Any thread may assert. */
    class KScopedExpectedAssertion
    {
    public:
        KScopedExpectedAssertion();
        ~KScopedExpectedAssertion();

        /** Assertions seen so far in this scope. */
        int KgetCount() const noexcept;

    private:
        KScopedExpectedAssertion* outer;
        std::atomic<int> count { 0 };

        friend class KAssertionLogger;
        JUCE_DECLARE_NON_COPYABLE (KScopedExpectedAssertion)
    };
}
