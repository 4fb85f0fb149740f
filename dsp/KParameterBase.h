#pragma once

#include <juce_core/juce_core.h>

class KDSPData;
class KDSPParameterID;

/** The kinds of block of the processor parameter model. The number is the block's type
    everywhere (the parameter sets' lists, preset files, search results); the keyword is the
    block's element name in the control configuration document. */
enum KProcessorBlockType : int
{
    K_BLOCK_GAIN = 0,
    K_BLOCK_MUTE = 1,
    K_BLOCK_POLARITY = 2,
    K_BLOCK_DELAY = 3,
    K_BLOCK_LOW_SHELF = 4,
    K_BLOCK_HIGH_SHELF = 5,
    K_BLOCK_EQ = 6,
    K_BLOCK_HPF = 7,
    K_BLOCK_LPF = 8,
    K_BLOCK_COMPRESSOR = 9,
    K_BLOCK_METER = 10,
    K_BLOCK_MIXER = 11,
    K_BLOCK_FIR = 12,
    K_BLOCK_DYMEQ = 13,
    K_BLOCK_LIMITER = 14,
    K_BLOCK_ALLPASS = 15,
    K_BLOCK_SPEAKER_CH_NAME = 16,
    K_BLOCK_CURRENT_PRESET_NAME = 17,
    K_BLOCK_CURRENT_IMAGE_KEY = 18,
    K_NUM_BLOCK_TYPES = 19,
    K_NUM_SET_BLOCK_TYPES = 17 ///< the types that the parameter sets hold (0 to 16)
};

/** The element name of a block type ("GAIN" ... "CURRENT_IMAGE_KEY"); null for any other
    number. */
const char* KgetProcessorBlockKeyword (int blockType) noexcept;

/** The block type of an element name, compared without regard to letter case; -1 for a name
    that names no block. */
int KgetProcessorBlockType (const juce::String& keyword) noexcept;

/** One block of the processor parameter model: a function of the channel strips of one side
    (a gain stage, a filter, the mixer ...), known by its type and its index among the blocks
    of that type. It owns the DSP_CONTROL entries that address its parameters on the device,
    sorted into entry lists by parameter number (and by band in the equalisers), loads them
    from the control configuration, writes the device's current values into preset elements,
    applies such elements back, finds the entry of a parameter identifier and collects the
    entries of a channel.

    Created and owned by a parameter set or the control data; loaded once, afterwards only
    read. Message thread, no locks, no log lines. */
class KParameterBase
{
public:
    KParameterBase();
    virtual ~KParameterBase();

    /** Appends the entries of one channel (by position in the lists) in the class's collect
        order and returns how many it appended. */
    virtual int KgetChannelDSPData (juce::uint8 channel, juce::Array<KDSPData*>& list) = 0;

    /** Reads INDEX (low 8 bits) and FACTORY; the classes then load their entries. True. */
    virtual bool KloadXML (const juce::XmlElement& block);

    /** Writes INDEX, and FACTORY "1" when the flag is set, onto the FUNCTION element; the
        classes then add one DSP_CONTROL child per entry with the device's value, for all
        channels (channel -1) or one. True; false when one channel is asked for and a list has
        no entry for it. */
    virtual bool KsaveValuesXML (juce::uint64 deviceID, juce::XmlElement& function, int channel);

    /** Sends the values of a FUNCTION element's DSP_CONTROL children to the device, each to
        the channel that it names (channel -1) or all to one channel. The base applies nothing
        and answers false. */
    virtual bool KapplyValuesXML (juce::uint64 deviceID, const juce::XmlElement& function, int channel);

    /** Whether one of the block's entries addresses the identifier's parameter; when it does,
        the block's type (as the class reports it), its index and the entry's channel are
        written to the outputs, which are left alone otherwise. */
    virtual bool KfindParameter (const KDSPParameterID* identifier, juce::uint32& blockType, juce::uint8& blockIndex,
                                 juce::uint8& channel) = 0;

    juce::uint8 KgetIndex() const noexcept { return index; }
    bool KisFactory() const noexcept { return factory; }

private:
    juce::uint8 index = 0;
    bool factory = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KParameterBase)
};
