/*
 * Takes the place of the dialog handler while it lives and puts the previous one back at the end,
 * so nested answerers must go in reverse order of their making.
 */
#include "tests/support/KScriptedDialogAnswerer.h"

namespace KTest
{
    KScriptedDialogAnswerer::KScriptedDialogAnswerer() : previous (KUtility::KgetDialogHandler())
    {
        KUtility::KsetDialogHandler (this);
    }

    KScriptedDialogAnswerer::~KScriptedDialogAnswerer()
    {
        KUtility::KsetDialogHandler (previous);
    }

    void KScriptedDialogAnswerer::KaddAnswer (int button, juce::String text)
    {
        script.push_back ({ button, std::move (text) });
    }

    KDialogAnswer KScriptedDialogAnswerer::KshowDialog (const KDialogRequest& request)
    {
        requests.push_back (request);
        if (whileAsked)
            whileAsked (request);

        // Looked at only after whileAsked has run, so that action may still queue the answer.
        if (script.empty())
            return { request.buttons.size() - 1, {} };

        auto answer = script.front();
        script.pop_front();
        return answer;
    }
}
