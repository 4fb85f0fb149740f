#pragma once

#include "foundation/KModalDialogs.h"

#include <deque>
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

    private:
        std::deque<KDialogAnswer> script;
        std::vector<KDialogRequest> requests;
        KDialogHandler* previous;
        JUCE_DECLARE_NON_COPYABLE (KScriptedDialogAnswerer)
    };
}
