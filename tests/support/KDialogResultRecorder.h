#pragma once

#include "ui/widgets/KModalDialogResultListener.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace KTest
{
    /** A dialog result receiver that writes every result it hears into a shared log as
        "<name>:<callback ID>=<result>", and may act (unregister, destroy others) while it is
        called. */
    class KDialogResultRecorder : public KModalDialogResultListener
    {
    public:
        KDialogResultRecorder (juce::String receiverName, juce::StringArray& sharedLog)
            : name (std::move (receiverName)), log (sharedLog)
        {
        }

        void KmodalDialogResultCallback (int callbackID, int result) override
        {
            log.add (name + ":" + juce::String (callbackID) + "=" + juce::String (result));
            if (whenCalled)
                whenCalled();
        }

        std::function<void()> whenCalled;

    private:
        juce::String name;
        juce::StringArray& log;
    };
}
