#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KControlCTLTextBoxComponent;
class KDSPData;
class KGUIControlCTLTextBoxComponent;

/** A live box that shows and edits one name a processor keeps (its current preset name or
    a speaker channel's name): a CTL text box control bound to that entry of the processor's
    name stores on one device, taking the name's bytes as text, and its view in live mode with
    the text centred. The control is owned here and outlives its view. Message thread. */
class KProcessorNameBox
{
public:
    /** The colours of the box as colour names, as a control stores them. */
    struct KColours
    {
        juce::String component, border, text;
    };

    /** Binds a new control to the entry on the device (the entry then names that device) and
        makes its view at the bounds. Nothing is made for a null entry: KgetView answers null. */
    KProcessorNameBox (KDSPData* entry, juce::uint64 deviceID, juce::Rectangle<int> bounds, const KColours& colours,
                       bool nonControllable);
    ~KProcessorNameBox();

    KControlCTLTextBoxComponent* KgetControl() const noexcept { return control.get(); }
    /** The view (a CTL text box view), or null; the caller adds it to a parent. */
    KGUIControlCTLTextBoxComponent* KgetView() const noexcept { return view.get(); }

private:
    std::unique_ptr<KControlCTLTextBoxComponent> control;
    std::unique_ptr<KGUIControlCTLTextBoxComponent> view;

    JUCE_DECLARE_NON_COPYABLE (KProcessorNameBox)
};
