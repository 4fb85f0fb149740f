#pragma once

#include "ctl/KCTLConverterBlockComponent.h"

#include <vector>

/** The conversion blocks that take a byte stream apart: to logic by comparison, to the number
    its leading bytes encode, and to the number its characters spell. Channel by channel, as
    KCTLConverterBlockComponent describes; a channel whose input holds no byte stream produces
    nothing in that pass. */

/** What the three share: one remembered stream per channel, reported when the input's bytes
    differ from it, and set in hexadecimal by parameter 0. */
class KCTLByteStreamConverterComponent : public KCTLConverterBlockComponent
{
public:
    ~KCTLByteStreamConverterComponent() override;

protected:
    KCTLByteStreamConverterComponent();

    /** Empty remembered streams for count channels. */
    void KstartChannels (int count) override;
    void KreleaseChannels() override;
    void KsetRememberedInput (int channel, const juce::String& text) override;

    /** The channel's input bytes, their change test and report; false when the input holds
        no byte stream. */
    bool KtakeBytesInput (const KPass& pass, int channel, juce::MemoryBlock& bytes);

    std::vector<juce::MemoryBlock> rememberedInputs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLByteStreamConverterComponent)
};

/** BTOL___C (800506): true exactly when the input equals the constant bytes (an empty input
    equals an empty constant). The remembered inputs start from the stored "Input Byte
    Stream" of each channel. */
class KCTLBTOL___CComponent : public KCTLByteStreamConverterComponent
{
public:
    KCTLBTOL___CComponent();
    ~KCTLBTOL___CComponent() override;

protected:
    void KstartChannels (int count) override;
    void KreleaseChannels() override;
    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 the constant bytes, from hexadecimal text. */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    juce::MemoryBlock constantBytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBTOL___CComponent)
};

/** BTON___C (800507): the number the leading bytes encode by data type: 0 a signed 8-bit, 1 a
    signed 16-bit, 2 a signed 32-bit integer, 3 a float, 4 a double; least significant byte
    first, or most significant first with swap; other types give 0. An input shorter than
    its type gives 0; an empty input ends the pass. */
class KCTLBTON___CComponent : public KCTLByteStreamConverterComponent
{
public:
    KCTLBTON___CComponent();
    ~KCTLBTON___CComponent() override;

protected:
    void KstartChannels (int count) override;
    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 swap (exactly "1"), 3 the data type (integer). */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    bool swap = false;
    int dataType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBTON___CComponent)
};

/** BSTON__C (800508): the characters of the input up to its first zero byte read as a number:
    an integer clamped to 32 bits for data types 0 to 2, a double rounded to single precision
    for 3, a double for 4; other types and texts without a number give 0. */
class KCTLBSTON__CComponent : public KCTLByteStreamConverterComponent
{
public:
    KCTLBSTON__CComponent();
    ~KCTLBSTON__CComponent() override;

protected:
    void KstartChannels (int count) override;
    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 the data type (integer). */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    int dataType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBSTON__CComponent)
};
