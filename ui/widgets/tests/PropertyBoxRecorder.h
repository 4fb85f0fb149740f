#pragma once

#include "tests/support/KNetTestSupport.h"
#include "ui/widgets/KPropertyInputBox.h"

namespace KTest
{
    /** Writes every reported value into a shared log as "<name> <property>=<value>:<type>",
        the type being int, int64, bool or string, so that a test sees the var's kind too. */
    class KPropertyValueRecorder : public KPropertyInputBoxListener
    {
    public:
        KPropertyValueRecorder (juce::String recorderName, juce::StringArray& sharedLog) : name (std::move (recorderName)), log (sharedLog) {}

        void KpropertyValueChanged (int propertyID, const juce::var& value) override
        {
            const char* type = value.isInt() ? "int" : value.isInt64() ? "int64" : value.isBool() ? "bool" : value.isString() ? "string" : "other";
            log.add (name + " " + juce::String (propertyID) + "=" + value.toString() + ":" + type);
        }

    private:
        juce::String name;
        juce::StringArray& log;
    };

    /** Runs the message loop until everything posted before the call, and what that posted in
        turn, has been handled (three rounds are enough for the widgets' chains of
        asynchronous change messages). */
    inline void KhandlePostedMessages()
    {
        for (int round = 0; round < 3; ++round)
        {
            auto handled = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([handled] { *handled = true; });
            KpumpMessagesUntil ([handled] { return *handled; }, 2000);
        }
    }
}
