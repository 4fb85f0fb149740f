#pragma once

#include <juce_core/juce_core.h>

class KDeviceGenericParameterID;
class KSelectableDisplay;

/** What a control-page editor and a run-time page display do alike to every control view
    they hold. Message thread. */
namespace KControlPageControls
{
    /** Subscribes (or unsubscribes) the control of every live view, in child order; views in
        edit mode and other children are skipped. */
    void KapplySubscription (KSelectableDisplay& page, bool subscribed);

    /** Re-targets the control of every control view, whatever its mode: device ID 0 binds
        each control again to the module it was last attached to, any other ID moves it to
        that device with the data. Each view's tooltip then describes its control anew. */
    void KremapControls (KSelectableDisplay& page, juce::uint64 deviceID, const KDeviceGenericParameterID* data);
}
