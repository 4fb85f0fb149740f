/*
 * Passes the events of a discovered Dante device on to the setup screens. Channel events go
 * through knotifyConnection, which tells the connection listeners a numeric code and a channel
 * and, for some events, sends the device's change message afterwards. A refresh reaches the detail
 * listeners alone, while an identity change is stored as the status text and announced by the
 * change message alone. Both lists are walked by one helper that copes with listeners leaving
 * during the walk.
 */
#include "devices/KDanteConnectionDetailDevice.h"

#include "foundation/KLogger.h"

#include <array>

namespace
{
    constexpr size_t kDetailNetworkIndex = 10;

    /** Calls every entry from the last to the first. An entry may remove itself or others
        while it is called: the position is brought back within the list before each call.
        Entries added during the walk are not reached. */
    template <typename Listener, typename Call>
    void detailWalkLastToFirst (juce::Array<Listener*>& listeners, Call&& call)
    {
        for (int i = listeners.size() - 1; i >= 0; --i)
        {
            // With four entries, if the call at index 3 removes three of them, i comes down to 2
            // while one entry is left, so the walk goes on at 0. If the list is emptied, the limit
            // becomes -1 and the check below ends the walk before the unchecked access.
            i = juce::jmin (i, listeners.size() - 1);
            if (i < 0)
                return;

            call (*listeners.getUnchecked (i));
        }
    }
}

KDanteConnectionDetailDevice::KDanteConnectionDetailDevice (KPhysicalDevice* physicalDevice) : KDanteDevice (physicalDevice) {}

KDanteConnectionDetailDevice::~KDanteConnectionDetailDevice() = default;

void KDanteConnectionDetailDevice::KobjectInitialize()
{
    statusText.clear();
    KDanteDevice::KobjectInitialize();
    KsetNonEditable (true);
}

void KDanteConnectionDetailDevice::KobjectClone (KBaseObject* clone, bool deep)
{
    // The card device's clone logs a source of another family itself.
    KPembraBaseDevice::KobjectClone (clone, deep);

    // The text is copied from this object into the clone, so it is the clone's type that is
    // tested. A null clone fails the cast as well and ends in the log line.
    if (auto* detail = dynamic_cast<KDanteConnectionDetailDevice*> (clone))
        detail->statusText = statusText;
    else
        KUtility::KwriteLog (K_LOG_ERROR, "KDanteConnectionDetailDevice::KobjectClone: Invalid object type!");
}

void KDanteConnectionDetailDevice::KsetDanteChannelConfig (juce::int32, juce::uint32 networkInputs, juce::uint32 networkOutputs)
{
    // The braces zero every count, so the card gets network points at index 10 only. A count
    // change of 64 inputs and 32 outputs comes here from the base class's handler and sets
    // inputs[10] to 64 and outputs[10] to 32.
    std::array<int, KDeviceIOCard::kNumPointTypeIndices> inputs {}, inOuts {}, outputs {};
    inputs[kDetailNetworkIndex] = (int) networkInputs;
    outputs[kDetailNetworkIndex] = (int) networkOutputs;

    // Logs its own failures; the device keeps its card and points then.
    KsetCustomMasterCardConfig (inputs, inOuts, outputs);
}

//==============================================================================
void KDanteConnectionDetailDevice::KaddDanteDetailListener (KDanteDetailListener* listener)
{
    // The walk dereferences every entry without a check, so null has to be kept out here.
    if (listener != nullptr)
        detailListeners.addIfNotAlreadyThere (listener);
}

void KDanteConnectionDetailDevice::KaddDanteConnectionListener (KDanteConnectionListener* listener)
{
    if (listener != nullptr)
        connectionListeners.addIfNotAlreadyThere (listener);
}

void KDanteConnectionDetailDevice::KremoveDanteDetailListener (KDanteDetailListener* listener)
{
    detailListeners.removeFirstMatchingValue (listener);
}

void KDanteConnectionDetailDevice::KremoveDanteConnectionListener (KDanteConnectionListener* listener)
{
    connectionListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void KDanteConnectionDetailDevice::knotifyConnection (bool output, juce::int32 eventCode, juce::int32 channel, bool notifyChange)
{
    detailWalkLastToFirst (connectionListeners, [&] (KDanteConnectionListener& listener)
    {
        if (output)
            listener.KdanteConnectionOutputModifiedHandler (eventCode, this, channel);
        else
            listener.KdanteConnectionInputModifiedHandler (eventCode, this, channel);
    });

    // Transmit name, label and mute events and the receive channel event ask for this message; the
    // remaining channel events reach the connection listeners only.
    if (notifyChange)
        KsendChangeNotification();
}

void KDanteConnectionDetailDevice::KdanteIdentityChanged (const juce::String& name, const juce::String&, const juce::String&)
{
    // Stored before the message goes out, so that whoever reads the status text in response finds
    // the new name.
    statusText = name;
    KsendChangeNotification();
}

void KDanteConnectionDetailDevice::KdanteRefresh()
{
    detailWalkLastToFirst (detailListeners, [] (KDanteDetailListener& listener) { listener.KdanteDetailModifiedHandler(); });
}

// The event codes the setup screens tell the events by: the first when the flag is set.
void KDanteConnectionDetailDevice::KdanteTransmitChannelNameChanged (bool flag, juce::int32 channel, const juce::String&)
{
    // The transmit events use codes 7 to 15 and the receive events 0 to 6, without overlap. The
    // new name is not passed on: a listener gets the code, the device and the channel and has to
    // fetch the value itself.
    knotifyConnection (true, flag ? 12 : 7, channel, true);
}

void KDanteConnectionDetailDevice::KdanteTransmitChannelLabelChanged (bool flag, juce::int32 channel, const juce::String&)
{
    knotifyConnection (true, flag ? 13 : 8, channel, true);
}

void KDanteConnectionDetailDevice::KdanteTransmitChannelEnableChanged (bool flag, juce::int32 channel, bool)
{
    // The two codes lie four apart here but five apart for name, label and mute, so one cannot be
    // worked out from the other by a fixed step.
    knotifyConnection (true, flag ? 15 : 11, channel, false);
}

void KDanteConnectionDetailDevice::KdanteTransmitChannelMuteChanged (bool flag, juce::int32 channel, bool)
{
    knotifyConnection (true, flag ? 14 : 9, channel, true);
}

void KDanteConnectionDetailDevice::KdanteTransmitChannelSamplingRateChanged (juce::int32 channel, juce::int32)
{
    knotifyConnection (true, 10, channel, false);
}

void KDanteConnectionDetailDevice::KdanteReceiveChannelChanged (bool flag, juce::int32 channel, const juce::String&)
{
    knotifyConnection (false, flag ? 4 : 0, channel, true);
}

void KDanteConnectionDetailDevice::KdanteReceiveChannelMuteChanged (bool flag, juce::int32 channel, bool)
{
    knotifyConnection (false, flag ? 5 : 1, channel, false);
}

void KDanteConnectionDetailDevice::KdanteReceiveConnectionChanged (bool flag, juce::int32 channel, const juce::String&)
{
    // The unset code is 3 because 2 belongs to the receive sampling rate.
    knotifyConnection (false, flag ? 6 : 3, channel, false);
}

void KDanteConnectionDetailDevice::KdanteReceiveChannelSamplingRateChanged (juce::int32 channel, juce::int32)
{
    knotifyConnection (false, 2, channel, false);
}
