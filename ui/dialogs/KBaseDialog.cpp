/*
 * Gives the dialogs their common closing step, their result receivers and a ranked registry of
 * release hooks. A dialog ends through KcloseWithResult, which goes to the enclosing window or
 * else to the dialog's own receivers. The registry is shared by all dialog classes and is emptied
 * when the cached dialogs are released.
 */
#include "ui/dialogs/KBaseDialog.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
    std::vector<std::pair<int, KBaseDialog::KReleaseHook>>& cachedDialogReleaseRegistry()
    {
        static std::vector<std::pair<int, KBaseDialog::KReleaseHook>> registry;
        return registry;
    }
}

KBaseDialog::~KBaseDialog()
{
    resultListeners.clear();
}

void KBaseDialog::KscreenActionHandler (int)
{
}

// Example: with three receivers, the call at index 2 removes two of them; the next index, 1, is
// cut to 0 and the walk goes on.
void KBaseDialog::KnotifyResultListeners (int result)
{
    for (int i = resultListeners.size(); --i >= 0;)
    {
        // A receiver may have removed itself (or others) during the walk.
        i = std::min (i, resultListeners.size() - 1);
        if (i < 0)
            break;

        if (auto* listener = resultListeners.getUnchecked (i))
            listener->KmodalDialogResultCallback (resultID, result);
    }
}

void KBaseDialog::KaddResultListener (KModalDialogResultListener* listener)
{
    if (listener != nullptr)
        resultListeners.addIfNotAlreadyThere (listener);
}

void KBaseDialog::KremoveResultListener (KModalDialogResultListener* listener)
{
    resultListeners.removeAllInstancesOf (listener);
}

void KBaseDialog::KcloseWithResult (int result)
{
    // KBaseDialog is no component itself, so the cast reaches the juce::Component side of the
    // concrete dialog.
    if (auto* self = dynamic_cast<juce::Component*> (this))
    {
        if (auto* window = self->findParentComponentOfClass<juce::DialogWindow>())
        {
            window->exitModalState (result);
            window->setVisible (false);
            return;
        }
    }

    KnotifyResultListeners (result);
}

void KBaseDialog::KregisterCachedDialogRelease (int rank, KReleaseHook hook)
{
    if (hook == nullptr)
        return;

    auto& registry = cachedDialogReleaseRegistry();
    for (const auto& entry : registry)
        if (entry.second == hook)
            return;

    // A hook listed before keeps its first rank.
    registry.emplace_back (rank, hook);
}

void KBaseDialog::KreleaseCachedDialogs()
{
    // Taken out first, so that a hook that registers again (or a getter run from a
    // destructor) does not change the list being walked.
    auto hooks = std::move (cachedDialogReleaseRegistry());
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    cachedDialogReleaseRegistry().clear();

    // The stable sort keeps hooks of equal rank in the order they registered.
    std::stable_sort (hooks.begin(), hooks.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : hooks)
        entry.second();
}

int KBaseDialog::KgetNumCachedDialogReleases()
{
    return (int) cachedDialogReleaseRegistry().size();
}
