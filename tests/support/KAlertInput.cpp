/*
 * Polls every 10 ms for a modal alert window, then copies its contents into seen, runs the test's
 * action and presses the chosen button, once per object.
 */
#include "tests/support/KAlertInput.h"

namespace KTest
{
    KAlertPresser::KAlertPresser (juce::String buttonToPress, std::function<void (juce::AlertWindow&)> act)
        : button (std::move (buttonToPress)), action (std::move (act))
    {
        startTimer (10);
    }

    KAlertPresser::~KAlertPresser() { stopTimer(); }

    void KAlertPresser::timerCallback()
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (alert == nullptr)
            return;

        // Stopped before the action runs: an action that runs a message loop of its own would
        // otherwise let another tick handle the same box again.
        stopTimer();
        seen.title = alert->getName();
        // The box tells its title and message to assistive technology as "title. message".
        seen.message = alert->getDescription().fromFirstOccurrenceOf (seen.title + ". ", false, false);
        seen.icon = alert->getAlertType();
        for (auto* child : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                seen.buttons.add (b->getButtonText());

        if (action)
            action (*alert);
        alert->triggerButtonClick (button);
        pressed = true;
    }
}
