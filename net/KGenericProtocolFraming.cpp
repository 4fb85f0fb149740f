/*
 * Copies a description's frame type and its start and stop bytes into a record that owns its bytes
 * and so does not depend on the description afterwards.
 */
#include "net/KGenericProtocolFraming.h"

#include "dsp/KGenericProtocolDescription.h"

KFramingParameters KframingOf (const KGenericProtocolDescription& description)
{
    const auto& start = description.KgetStartBytes();
    const auto& stop = description.KgetStopBytes();

    KFramingParameters framing;
    framing.frameType = description.KgetFrameType();
    framing.startBytes = juce::MemoryBlock (start.data(), start.size());
    framing.stopBytes = juce::MemoryBlock (stop.data(), stop.size());
    return framing;
}
