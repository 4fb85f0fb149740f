#pragma once

#include "ui/widgets/KTitleBar.h"

#include "tests/support/KNetTestSupport.h"

#include <memory>

/** A panel stand-in for the title-bar suites: writes each call it hears into a log, as
    "<name>: <what>". */
class TitleBarRecorder : public KTitleBarListener
{
public:
    TitleBarRecorder (juce::String recorderName, juce::StringArray& sharedLog) : name (std::move (recorderName)), log (sharedLog) {}

    void KtitleBarDragStarted() override { add ("drag started"); }
    void KtitleBarDragEnded() override { add ("drag ended"); }
    void KtitleBarDragged (int dx, int dy) override { add ("dragged " + juce::String (dx) + "," + juce::String (dy)); }
    void KtitleBarReserved() override { add ("reserved"); }
    void KtitleBarSelected() override { add ("selected"); }
    void KtitleButtonActionHandler (int buttonID) override { add ("button " + juce::String (buttonID)); }
    void KtitleComboBoxActionHandler (int itemID) override { add ("item " + juce::String (itemID)); }
    void KtitleBarZoomChanged (double scale) override { add ("zoom " + juce::String (scale, 2)); }

private:
    void add (const juce::String& what) { log.add (name + ": " + what); }

    juce::String name;
    juce::StringArray& log;
};

/** Runs the message loop until everything posted before this call has been delivered: a
    marker is posted last and the loop runs until it arrives. False when it never did. */
inline bool deliverPostedTitleBarMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return KTest::KpumpMessagesUntil ([delivered] { return *delivered; });
}
