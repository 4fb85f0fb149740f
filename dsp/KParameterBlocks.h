#pragma once

#include "dsp/KDSPEntryLists.h"
#include "dsp/KParameterBase.h"

/** What the block classes share: their entries live in lists that a layout describes
    (KParameterBlocks.cpp gives each class's lists, orders and reported type), and loading,
    writing, applying, searching and collecting follow that layout. */
class KParameterListBlock : public KParameterBase
{
public:
    ~KParameterListBlock() override;

    int KgetChannelDSPData (juce::uint8 channel, juce::Array<KDSPData*>& list) override;
    bool KloadXML (const juce::XmlElement& block) override;
    bool KsaveValuesXML (juce::uint64 deviceID, juce::XmlElement& function, int channel) override;
    bool KapplyValuesXML (juce::uint64 deviceID, const juce::XmlElement& function, int channel) override;
    bool KfindParameter (const KDSPParameterID* identifier, juce::uint32& blockType, juce::uint8& blockIndex,
                         juce::uint8& channel) override;

protected:
    explicit KParameterListBlock (const KDSPEntryLayout& layout);

    KDSPEntryLists entries;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KParameterListBlock)
};

// The block classes, one per kind of block. The accessors KgetDSPData hand out the entry of a
// channel, its position in one of the lists, or null for a position past the list's end or a
// code or band that the class does not have.

/** Gain stages (type 0): one list that takes every entry. */
class KParameterGain : public KParameterListBlock
{
public:
    KParameterGain();

    KDSPData* KgetDSPData (juce::uint8 channel) const;
};

/** Mutes (type 1): one list that takes every entry. */
class KParameterMute : public KParameterListBlock
{
public:
    KParameterMute();

    KDSPData* KgetDSPData (juce::uint8 channel) const;
};

/** Polarity switches (type 2): one list that takes every entry. */
class KParameterPolarity : public KParameterListBlock
{
public:
    KParameterPolarity();

    KDSPData* KgetDSPData (juce::uint8 channel) const;
};

/** Delays (type 3): lists 0 and 61. */
class KParameterDelay : public KParameterListBlock
{
public:
    KParameterDelay();

    KDSPData* KgetDSPData (juce::uint8 channel, int code) const;
};

/** Low and high shelving filters (types 4 and 5; searches report 4): lists 0, 1, 2 and 61. */
class KParameterHLShelf : public KParameterListBlock
{
public:
    KParameterHLShelf();

    KDSPData* KgetDSPData (juce::uint8 channel, int code) const;
};

/** Parametric equalisers (type 6): lists 0 to 3 per band, and 61 for any band. */
class KParameterPEQ : public KParameterListBlock
{
public:
    KParameterPEQ();

    KDSPData* KgetDSPData (juce::uint8 channel, juce::uint8 band, int code) const;
};

/** High-pass and low-pass filters (types 7 and 8; searches report 8): lists 0, 1, 2 and 61. */
class KParameterHLPF : public KParameterListBlock
{
public:
    KParameterHLPF();

    KDSPData* KgetDSPData (juce::uint8 channel, int code) const;
};

/** Compressors (type 9): lists 0 to 4 and 61; 4 (the gain-reduction reading) only for lookups. */
class KParameterComperssor : public KParameterListBlock
{
public:
    KParameterComperssor();

    KDSPData* KgetDSPData (juce::uint8 channel, int code) const;
};

/** Meters (type 10): one list. They write nothing into presets but INDEX and FACTORY, apply
    nothing (false) and collect nothing; a search that finds one of their entries answers true
    without outputs. */
class KParameterMeter : public KParameterListBlock
{
public:
    KParameterMeter();

    /** The entry at that position of the list (a panel's meters read it by channel). */
    KDSPData* KgetDSPData (juce::uint8 position) const;

    bool KsaveValuesXML (juce::uint64 deviceID, juce::XmlElement& function, int channel) override;
    bool KapplyValuesXML (juce::uint64 deviceID, const juce::XmlElement& function, int channel) override;
};

/** Mixers (type 11): crosspoint lists 4 and 5, found by input (address channel byte) and output
    (aux byte); always written whole. */
class KParameterMixer : public KParameterListBlock
{
public:
    KParameterMixer();

    KDSPData* KgetDSPData (juce::uint8 input, juce::uint8 output, int code) const;
};

/** FIR filters (type 12): lists 62 and 6 (the coefficients, a block of bytes). */
class KParameterFIR : public KParameterListBlock
{
public:
    KParameterFIR();

    KDSPData* KgetDSPData (juce::uint8 channel, int code) const;
};

/** Dynamic equalisers (type 13): lists 2 to 11 and 15 per band (11, a meter reading, only for
    lookups), and 62 and 1 for any band. */
class KParameterDymeq : public KParameterListBlock
{
public:
    KParameterDymeq();

    KDSPData* KgetDSPData (juce::uint8 channel, juce::uint8 band, int code) const;
};

/** Limiters (type 14): lists 0, 1, 2 and 61; 2 (the gain-reduction reading) only for lookups. */
class KParameterLimiter : public KParameterListBlock
{
public:
    KParameterLimiter();

    KDSPData* KgetDSPData (juce::uint8 channel, int code) const;
};

/** Second-order all-pass filters (type 15): lists 0, 1 and 2. */
class KParameterAllPassSecond : public KParameterListBlock
{
public:
    KParameterAllPassSecond();

    KDSPData* KgetDSPData (juce::uint8 channel, int code) const;
};

/** Texts of the control processor (types 16 to 18: speaker channel names, the current preset's
    name and image key): a read-only and a read-write list by the entries' read-write flag;
    values are blocks of bytes. Only read-write entries are written; a search that finds an
    entry answers true without outputs. */
class KParameterCtlChName : public KParameterListBlock
{
public:
    KParameterCtlChName();

    KDSPData* KgetDSPData (juce::uint8 channel, bool readWrite) const;
};
