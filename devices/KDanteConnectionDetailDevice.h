#pragma once

#include "devices/KDanteConnectionListener.h"
#include "devices/KDanteDetailListener.h"
#include "devices/KDanteDevice.h"

/** The relay between one discovered Dante device and the setup screens that show its Dante
    state. A setup dialog makes one for the device (mapped from construction) and destroys it
    when it goes; its screens register as detail or connection listeners and remove themselves
    before they go. The device passes the discovered device's events on to them, keeps the
    last status text for the Dante overview, and follows the device's channel counts on its
    master card (point-type index 10). Not editable by the user.

    Listeners are not owned; each stands in a list once. Message thread, where the discovered
    device calls and the screens add and remove themselves. */
class KDanteConnectionDetailDevice : public KDanteDevice
{
public:
    explicit KDanteConnectionDetailDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KDanteConnectionDetailDevice() override;

    /** Empties the status text, then the Dante device's initialisation; not editable. */
    void KobjectInitialize() override;

    /** The card device's clone, and the status text into a clone that is a detail device; a
        clone of another class is logged and keeps its text. Listeners are not copied. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** Gives the master card the network counts at index 10; the interface count is not
        used. */
    void KsetDanteChannelConfig (juce::int32 interfaceCount, juce::uint32 networkInputs, juce::uint32 networkOutputs) override;

    /** Null and listeners already in the list are not added. Removing one that is absent does
        nothing. */
    void KaddDanteDetailListener (KDanteDetailListener* listener);
    void KaddDanteConnectionListener (KDanteConnectionListener* listener);
    void KremoveDanteDetailListener (KDanteDetailListener* listener);
    void KremoveDanteConnectionListener (KDanteConnectionListener* listener);

    const juce::String& KgetStatusText() const noexcept { return statusText; }

    // --- the discovered device's events ---

    /** The name becomes the status text. */
    void KdanteIdentityChanged (const juce::String& name, const juce::String& vendorName, const juce::String& modelName) override;
    void KdanteRefresh() override;
    void KdanteTransmitChannelNameChanged (bool flag, juce::int32 channel, const juce::String& name) override;
    void KdanteTransmitChannelLabelChanged (bool flag, juce::int32 channel, const juce::String& label) override;
    void KdanteTransmitChannelEnableChanged (bool flag, juce::int32 channel, bool enabled) override;
    void KdanteTransmitChannelMuteChanged (bool flag, juce::int32 channel, bool muted) override;
    void KdanteTransmitChannelSamplingRateChanged (juce::int32 channel, juce::int32 rate) override;
    void KdanteReceiveChannelChanged (bool flag, juce::int32 channel, const juce::String& name) override;
    void KdanteReceiveChannelMuteChanged (bool flag, juce::int32 channel, bool muted) override;
    void KdanteReceiveConnectionChanged (bool flag, juce::int32 channel, const juce::String& name) override;
    void KdanteReceiveChannelSamplingRateChanged (juce::int32 channel, juce::int32 rate) override;

private:
    /** Every connection listener's output (or input) handler with the code and channel,
        last registered first; then the device's change message when asked for. */
    void knotifyConnection (bool output, juce::int32 eventCode, juce::int32 channel, bool notifyChange);

    juce::Array<KDanteConnectionListener*> connectionListeners;
    juce::Array<KDanteDetailListener*> detailListeners;
    juce::String statusText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteConnectionDetailDevice)
};
