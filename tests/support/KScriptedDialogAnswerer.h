#pragma once

#include "foundation/KModalDialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace KTest
{
    /** Installs itself as the dialog handler, answers from a script and records every
        question. An empty script answers with the box's last button (the negative one). */
    class KScriptedDialogAnswerer : public KDialogHandler
    {
    public:
        KScriptedDialogAnswerer();
        ~KScriptedDialogAnswerer() override;

        /** Queues the index of the button to press for the next question. */
        void KaddAnswer (int button, juce::String text = {});

        KDialogAnswer KshowDialog (const KDialogRequest& request) override;

        const std::vector<KDialogRequest>& KgetRequests() const noexcept { return requests; }

        /** Runs with every question before it is answered, as the world goes on while a
            modal box waits for the user (a service may delete a device meanwhile). */
        void KsetWhileAsked (std::function<void (const KDialogRequest&)> action) { whileAsked = std::move (action); }

    private:
        std::function<void (const KDialogRequest&)> whileAsked;
        std::deque<KDialogAnswer> script;
        std::vector<KDialogRequest> requests;
        KDialogHandler* previous;
        JUCE_DECLARE_NON_COPYABLE (KScriptedDialogAnswerer)
    };
}
