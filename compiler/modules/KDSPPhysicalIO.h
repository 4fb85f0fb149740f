#pragma once

#include "model/io/KCompilableIOKinds.h"

/** A point of a processor's DSP schematic that stands for a physical channel: the channels of
    the IO card modules and the card side of the processor's IO modules. A card channel reaches
    the DSP as card point, link, physical point of an IO module, the IO module's local point.

    A physical point is saved under its own element names ("PA_IN", "PL_OUT", ...) but carries
    a local signal: its links are local links, and older files keep them inside the point as
    the local link elements ("LA_LNK", ...). Its marker is drawn in the card colours, bright
    while the point is connected. Made by the object factory; message thread only. */
class KDSPPhysicalIO : public KCompilableIOKind
{
public:
    ~KDSPPhysicalIO() override;

    /** Marker colours (0xRRGGBB). */
    static constexpr juce::uint32 kActiveColour = 0x2020a0;
    static constexpr juce::uint32 kInactiveColour = 0x0c0c40;

protected:
    KDSPPhysicalIO (int pointType, int signalType, const char* className);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPPhysicalIO)
};

/** Physical audio channel (object ID 280014, "PA_", local audio links 290000). */
class KDSPPhysicalAudioIO : public KDSPPhysicalIO
{
public:
    KDSPPhysicalAudioIO();
};

/** Physical logic channel (280015, "PL_", local logic links 290001). */
class KDSPPhysicalLogicIO : public KDSPPhysicalIO
{
public:
    KDSPPhysicalLogicIO();
};

/** Physical control channel (280016, "PC_", local control links 290006). */
class KDSPPhysicalControlIO : public KDSPPhysicalIO
{
public:
    KDSPPhysicalControlIO();
};
