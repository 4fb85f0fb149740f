#include "ui/widgets/KFocusClaim.h"

KFocusClaim::KFocusClaim (juce::Component& component) : claimant (&component)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! component.isShowing() || component.isCurrentlyBlockedByAnotherModalComponent())
        return;
    component.grabKeyboardFocus();
    held = true;
    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener (this);
    desktop.addGlobalMouseListener (this);
    startTimer (kClaimMs);
}

KFocusClaim::~KFocusClaim()
{
    krelease();
}

void KFocusClaim::krelease()
{
    if (! held)
        return;
    held = false;
    stopTimer();
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
}

void KFocusClaim::globalFocusChanged (juce::Component* focused)
{
    if (claimant == nullptr || claimant->isCurrentlyBlockedByAnotherModalComponent() || ! claimant->isShowing())
        return krelease();
    // The claimant itself, no focus at all (the window waits for it) or another window (the
    // drag's picture): the window may yet hand the focus to what had it before.
    if (focused == nullptr || focused == claimant.getComponent() || claimant->isParentOf (focused)
        || focused->getTopLevelComponent() != claimant->getTopLevelComponent())
        return;
    claimant->grabKeyboardFocus();
    krelease();
}

void KFocusClaim::mouseDown (const juce::MouseEvent&)
{
    krelease();
}

void KFocusClaim::timerCallback()
{
    krelease();
}
