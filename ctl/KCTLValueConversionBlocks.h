#pragma once

#include "ctl/KCTLConverterBlockComponent.h"

#include <vector>

/** The conversion blocks that start from a logic or a numeric value: to a number, to a byte
    stream, to logic by comparison, to the byte encoding of an integer, float or double, and to
    number text. Channel by channel, as KCTLConverterBlockComponent describes. */

/** What LTON and LTOB share: one remembered truth value per channel, false until a pass or a
    parameter 0 sets it (LTON starts from its stored inputs). */
class KCTLLogicConverterComponent : public KCTLConverterBlockComponent
{
public:
    ~KCTLLogicConverterComponent() override;

protected:
    KCTLLogicConverterComponent();

    void KstartChannels (int count) override;
    void KreleaseChannels() override;

    /** True exactly for "1". */
    void KsetRememberedInput (int channel, const juce::String& text) override;

    /** The channel's input as a truth value; a change is remembered and reported. */
    bool KtakeInput (const KPass& pass, int channel);

    std::vector<bool> rememberedInputs;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLogicConverterComponent)
};

/** What NTOL, NTOB and NTOBS share: one remembered number per channel, 0 until a pass or a
    parameter 0 sets it. A number changes unless it compares equal, so a NaN always does. */
class KCTLNumberConverterComponent : public KCTLConverterBlockComponent
{
public:
    ~KCTLNumberConverterComponent() override;

protected:
    KCTLNumberConverterComponent();

    void KstartChannels (int count) override;
    void KreleaseChannels() override;
    void KsetRememberedInput (int channel, const juce::String& text) override;

    /** The channel's input as a number; a change is remembered and reported in KinputText. */
    double KtakeInput (const KPass& pass, int channel);

    /** The report text of an input: the numeric text form. */
    virtual juce::String KinputText (double value) const;

private:
    std::vector<double> rememberedInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNumberConverterComponent)
};

/** LTON___C (800501): the On value for a true input, else the Off value. The remembered
    inputs start from the stored "In State" of each channel. */
class KCTLLTON___CComponent : public KCTLLogicConverterComponent
{
public:
    KCTLLTON___CComponent();
    ~KCTLLTON___CComponent() override;

protected:
    void KstartChannels (int count) override;
    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 the On value, 3 the Off value. */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    double onValue = 0.0;
    double offValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLTON___CComponent)
};

/** LTOB___C (800502): a copy of the On bytes for a true input, else of the Off bytes. */
class KCTLLTOB___CComponent : public KCTLLogicConverterComponent
{
public:
    KCTLLTOB___CComponent();
    ~KCTLLTOB___CComponent() override;

protected:
    void KstartChannels (int count) override;
    void KreleaseChannels() override;
    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 the On bytes, 3 the Off bytes, from hexadecimal text. */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    juce::MemoryBlock onBytes;
    juce::MemoryBlock offBytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLTOB___CComponent)
};

/** NTOL___C (800503): compares the input with the constant in thousandths (truncated, so
    1.0004 equals 1) by the operator: 0 equal, 1 not equal, 2 greater, 3 greater or equal,
    4 less, 5 less or equal; any other operator gives false. Reports its input with three
    decimals. */
class KCTLNTOL___CComponent : public KCTLNumberConverterComponent
{
public:
    KCTLNTOL___CComponent();
    ~KCTLNTOL___CComponent() override;

protected:
    void KstartChannels (int count) override;
    void KbeginPass() override;

    /** Three decimals ("2.000"). */
    juce::String KinputText (double value) const override;

    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 the operator (integer), 3 the constant. */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    int comparison = 0;
    double constant = 0.0;
    juce::int32 constantThousandths = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNTOL___CComponent)
};

/** NTOB___C (800504): the input encoded by the data type: 0 the low 8, 1 the low 16 bits of
    its 32-bit truncation, 2 that truncation, 3 single and 4 double precision; least
    significant byte first, or reversed with swap; any other type gives no bytes. */
class KCTLNTOB___CComponent : public KCTLNumberConverterComponent
{
public:
    KCTLNTOB___CComponent();
    ~KCTLNTOB___CComponent() override;

protected:
    void KstartChannels (int count) override;
    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 the data type (integer), 3 swap (exactly "1"). */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    int dataType = 0;
    bool swap = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNTOB___CComponent)
};

/** NTOBS__C (800505): the input as fixed-point text with the set decimals (0 to 10), padded
    with spaces to the set width (0 to 20) in front or, left justified, behind; the
    characters as bytes. Settings outside those ranges are held as set and clamped when a
    pass builds its format. */
class KCTLNTOBS__CComponent : public KCTLNumberConverterComponent
{
public:
    KCTLNTOBS__CComponent();
    ~KCTLNTOBS__CComponent() override;

protected:
    void KstartChannels (int count) override;
    void KbeginPass() override;
    bool KprocessChannel (const KPass& pass, int channel) override;

    /** 2 the decimals, 3 the width (integers), 4 left justify (the integer 1). */
    bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) override;

private:
    int decimals = 0;
    int width = 0;
    bool leftJustify = false;

    // The format of the pass in progress.
    int passDecimals = 0;
    int passWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNTOBS__CComponent)
};
