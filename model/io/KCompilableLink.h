#pragma once

#include "model/io/KLink.h"

class KCompilableComponent;

/** A link of a compiled schematic. On top of the link it holds the IO buffer it carries from
    its source to its destination and whether the destination has taken the buffer's data
    (released), so that the source module can give the buffer back once all of its links are
    released. Both fields are transient: neither saved nor cloned.

    Object IDs 90001 (DSP) and 90003 (control logic) make this class itself; the link kinds of
    the two schematics derive from it. Message thread only. */
class KCompilableLink : public KLink
{
public:
    KCompilableLink();
    ~KCompilableLink() override;

    bool KisReleased() const noexcept { return released != 0; }

    /** Sets the released flag; true. */
    bool KmarkReleased() noexcept;

    /** Sets the released flag and lets the module at the source give back what it can. */
    void KreleaseLink();

    /** Stores the buffer number and hands it to the input point at the destination; once
        the destination module is reached (even when it refuses the point) the link is marked
        not released. A destination that is no compilable module is logged and leaves the
        flag as it was. */
    void KsetLinkIOBuffer (juce::uint16 buffer);
    juce::uint16 KgetLinkIOBuffer() const noexcept { return ioBuffer; }

    /** Gives the hop count to the input point at the destination; logged when the
        destination is no compilable module. */
    void KsetDestInputHopCount (int hopCount);

    /** The DSP core of the destination module; 0 when it is no compilable module. */
    int KgetDestinationCore() const;

    /** Runs the hop-count pass of the destination module and answers whether it is done;
        a destination that is no compilable module is logged and counts as done. */
    bool KcompileDestinationObject();

    /** The fixed buffer of the physical point at that end of the link; 65535 when the
        component there has no physical points. */
    juce::uint16 KgetDestinationPhysicalIOBuffer() const;
    juce::uint16 KgetSourcePhysicalIOBuffer() const;

private:
    KCompilableComponent* kgetCompilableDestination() const;

    // Transient compile state.
    juce::uint8 released = 1;
    juce::uint16 ioBuffer = 0xffff;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCompilableLink)
};
