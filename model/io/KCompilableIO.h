#pragma once

#include "model/io/KIO.h"

/** An IO point of a compiled schematic (a processor's DSP schematic or the control-logic
    schematic). On top of the point it holds what the compile of its module works out: the
    hop count (its place in the signal flow), the number of the IO buffer that carries its
    signal and whether that buffer has been given back. An output point hands its hop count
    and its buffer on along its links to the input points they feed.

    The compile fields are transient: neither saved, cloned nor reset by KobjectInitialize;
    only construction and KcompileInitialization reset them.

    Object IDs 80001 (DSP) and 80003 (control logic) make this class itself, whose links are
    plain KLink objects; the point kinds of the two schematics derive from it. Message thread
    only. */
class KCompilableIO : public KIO
{
public:
    /** The IO buffer number that means none. */
    static constexpr juce::uint16 kNoIOBuffer = 0xffff;

    KCompilableIO();
    ~KCompilableIO() override;

    /** Hop count -1, no buffer (released), destinations not compiled; every output link marked
        released. False, with a log line, at the first output link that is no compilable link
        (the links after it are left as they are). */
    bool KcompileInitialization();

    /** Input points only; other behaviours log and change nothing / answer -1. */
    void KsetInputHopCount (int hopCount);
    int KgetInputHopCount();

    /** Output points only: stores the hop count and gives it, through each compilable link,
        to the input point the link feeds. Other behaviours log and change nothing. */
    void KsetOutputHopCount (int hopCount);

    /** Stores the buffer number and marks it taken; an output point also hands it down each
        compilable link to the input point the link feeds (marking the link not released). */
    void KsetIOBuffer (juce::uint16 buffer);
    juce::uint16 KgetIOBuffer() const noexcept { return ioBuffer; }

    void KsetIOBufferReleased() noexcept { bufferReleased = 1; }
    bool KisIOBufferReleased() const noexcept { return bufferReleased != 0; }

    /** Output points: whether every compilable output link is released (true without links).
        Other behaviours log and answer true. */
    bool KisAllOutputLinkReleased();

    /** An input point releases the compilable link that feeds it and lets the module at its
        source give back what it can; an output or in-out point lets its own module do so. */
    void KreleaseConnection();

    /** Runs the hop-count pass of the modules behind this output point, each module once per
        visited list (component IDs, shared by the outputs of one module). True at once when
        done before in this compile; false while a destination is not ready, so that the next
        call tries again. */
    bool KcompileDestinationObjects (juce::Array<juce::uint16>& visitedComponentIDs);

    /** Output points: whether a compilable link leads to a module on another DSP core than
        the given one. Other behaviours log and answer false. */
    bool KisConnectedToDifferentCore (int dspCore);

private:
    // Transient compile state.
    int hopCount = -1;
    juce::uint16 ioBuffer = kNoIOBuffer;
    juce::uint8 bufferReleased = 1;
    juce::uint8 destinationsCompiled = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCompilableIO)
};
