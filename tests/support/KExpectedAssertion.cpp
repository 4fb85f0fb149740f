/*
 * Sorts the framework's log lines: an assertion fails the running test or raises the count of the
 * innermost expectation scope, and other lines go to the error output. The scopes form a stack
 * linked through outer, with innermostScope as its top and scopeLock guarding it.
 */
#include "tests/support/KExpectedAssertion.h"

#include <gtest/gtest.h>

#include <iostream>
#include <mutex>

namespace KTest
{
    namespace
    {
        // The framework logs an assertion as this text followed by the file name and line.
        constexpr const char* kAssertionPrefix = "JUCE Assertion failure in ";

        std::mutex scopeLock;
        KScopedExpectedAssertion* innermostScope = nullptr;
    }

    /** Receives the framework's log lines; the assertions among them fail the running test or
        are counted by the innermost expectation scope. */
    class KAssertionLogger : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            if (! message.startsWith (kAssertionPrefix))
            {
                std::cerr << message.toStdString() << std::endl;
                return;
            }

            {
                // Held over the increment too, so the scope cannot end on another thread between
                // the null check and the count.
                const std::lock_guard<std::mutex> guard (scopeLock);
                if (innermostScope != nullptr)
                {
                    ++innermostScope->count;
                    return;
                }
            }

            ADD_FAILURE() << message.toStdString() << " (wrap a deliberate one in KTest::KScopedExpectedAssertion)";
        }
    };

    namespace
    {
        KAssertionLogger& assertionLogger()
        {
            static KAssertionLogger logger;
            return logger;
        }
    }

    void KinstallAssertionHook()
    {
        juce::Logger::setCurrentLogger (&assertionLogger());
    }

    void KremoveAssertionHook()
    {
        // A logger that someone else has set in the meantime stays in place.
        if (juce::Logger::getCurrentLogger() == &assertionLogger())
            juce::Logger::setCurrentLogger (nullptr);
    }

    KScopedExpectedAssertion::KScopedExpectedAssertion()
    {
        const std::lock_guard<std::mutex> guard (scopeLock);
        outer = innermostScope;
        innermostScope = this;
    }

    KScopedExpectedAssertion::~KScopedExpectedAssertion()
    {
        {
            // Unlinked before the count is read, so no later assertion can reach this scope.
            // Scopes must end in reverse order of their start, or restoring outer would bring back
            // a destroyed one.
            const std::lock_guard<std::mutex> guard (scopeLock);
            innermostScope = outer;
        }
        EXPECT_GT (count.load(), 0) << "an assertion was expected here, and none fired";
    }

    int KScopedExpectedAssertion::KgetCount() const noexcept
    {
        return count.load();
    }
}
