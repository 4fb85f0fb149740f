#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

/** The order a processor's modules run in: every module starts its compile, gets its hop
    count from the signal sources (signal outputs last), and joins the sequence at its hop,
    taking its IO buffers there. Message thread; the compile's allocators must be active. */
namespace KSchematicSequencing
{
    /** What the sequencing counted. The sequence is complete when `sequenced` and the
        sequence's length both equal `moduleCount`. */
    struct Counts
    {
        juce::uint16 moduleCount = 0;
        juce::uint16 pointWords = 0;
        juce::uint32 sequenced = 0;
    };

    /** Compile start, hop counts and sequencing of the modules (child order) into the
        sequence, hop by hop from 1 to the module count and in child order within a hop (the
        feedback module joins at hop 1 and again at its own). Raises the next buffer numbers
        as the modules take buffers. */
    Counts KsequenceModules (const juce::Array<KDSPCompilableComponent*>& modules, juce::Array<KDSPCompilableComponent*>& sequence,
                             juce::uint16& nextAudioBuffer, juce::uint16& nextLogicBuffer);

    /** The sequence ordered by component ID; equal IDs keep their sequence order. */
    juce::Array<KDSPCompilableComponent*> KsortByComponentID (const juce::Array<KDSPCompilableComponent*>& sequence);
}
