#pragma once

#include "definitions/KObjectDefinition.h"

#include <map>

/** Duplicate policy of a parameter: how often it is listed for a module. */
enum KParameterDuplicatePolicy : int
{
    K_DUPLICATE_NONE = 0,
    K_DUPLICATE_MODULE,      // "MODULE": one per module
    K_DUPLICATE_CHANNEL,     // "CHANNEL": one per channel
    K_DUPLICATE_AUX,         // "AUX": one per auxiliary index (frequency band)
    K_DUPLICATE_AUX_CHNL0,   // "AUX_CHNL0": one per auxiliary index, listed under channel 0
    K_DUPLICATE_CHANNEL_AUX  // "CHANNEL_AUX": one per channel and auxiliary index
};

/** One parameter of a module definition: how its raw integer value (D_MIN to D_MAX in steps
    of D_STEP) relates to what the user sees (raw / 10^PRECISION, printed with a format that
    follows the precision and the step, or a mapped text). Its ID is the parameter number, and
    0 is a valid one.

    Made, owned and deleted by its module definition; loaded once on the message thread and
    only read afterwards (any thread). The definition owns its mapped texts and lists. */
class KParameterDefinition : public KObjectDefinition
{
public:
    KParameterDefinition();
    ~KParameterDefinition() override;

    /** The record base (an ID of 0 or none is accepted), then VT, DEFAULT, D_MAX (default 1),
        D_MIN, D_STEP (default 1), UNIT, PRECISION, NOREAD, MAP_STR, MODTYPE,
        NON_CURRENT_VALUE_PARAM, NO_PRESET, the choice lists, the mapped texts STR_0 to
        STR_256, DUPLICATE_POLICY and the display format. Returns the ID (0 also for a null
        element, which is logged). */
    int KloadXML (const juce::XmlElement* element) override;

    /** Sets the display format from a precision and a step: the decimals the step actually
        uses, 0 to 3 ("%.0f" to "%.3f"). Nothing when a format is already set. */
    void KsetDisplayFormat (int precisionDigits, int step);

    /** raw / 10^PRECISION. */
    double KgetScaledValue (int raw) const;

    /** The scaled value rounded half away from zero to the display decimals. Rounded on the
        exact decimal value of raw, so that a tie such as raw -2550 with precision 3 and one
        decimal gives -2.6. */
    double KroundToDisplayPrecision (int raw) const;

    /** floor (value x 10^PRECISION + 0.5): ties go up, also for negative values. Clamped to
        the 32-bit range; a value that is not a number gives 0. */
    int KgetRawValue (double value) const;

    /** 10^PRECISION as an integer; 1 for precision 0, the largest int when it would not fit. */
    int KgetScaleFactor() const;

    double KgetScaledMinimum() const;
    double KgetScaledMaximum() const;

    /** The larger of D_MIN and the bound. */
    int KgetEffectiveMinimum (int bound) const noexcept;
    /** The smaller of D_MAX and the bound. */
    int KgetEffectiveMaximum (int bound) const noexcept;
    /** The step when it is below 2147483647 (no step of the caller's own) and larger than
        D_STEP, else D_STEP. */
    int KgetEffectiveStep (int step) const noexcept;

    /** The largest grid value lo + n x step not above value, where lo and hi are the bounds
        narrowed by D_MIN and D_MAX and step is KgetEffectiveStep; a value at or outside lo
        and hi is returned unchanged, and so is every value when the step is not above 0. */
    int KsnapToStep (int value, int upperBound, int lowerBound, int step) const;

    /** The mapped text of raw (0 to 256) when there is one, else the scaled value printed with
        the display format. */
    juce::String KgetMapString (int raw) const;

    juce::String KgetMinimumText() const;
    juce::String KgetMaximumText() const;

    /** The larger of D_MIN and the bound (the smaller of D_MAX and the bound), scaled and
        printed with the display format; never a mapped text. */
    juce::String KgetBoundedMinimumText (int bound) const;
    juce::String KgetBoundedMaximumText (int bound) const;

    /** Writes the parameter's range entry of the web panel ("max:..., min:..., step:...,\n",
        and with mapped texts "mapStr:true, str:[...],\n": the first `count` texts of
        `texts`, or with a count of 0 or less the text of every raw value from D_MIN to D_MAX,
        each between double quotes and escaped as a JavaScript string). False when a write
        fails. */
    bool KgenerateWebParameterText (juce::OutputStream& stream, int count, const juce::StringArray& texts) const;

    int KgetValueType() const noexcept { return valueType; }
    const juce::var& KgetDefaultValue() const noexcept { return defaultValue; }
    int KgetRawMaximum() const noexcept { return rawMaximum; }
    int KgetRawMinimum() const noexcept { return rawMinimum; }
    int KgetRawStep() const noexcept { return rawStep; }
    bool KhasMapStrings() const noexcept { return hasMapStrings; }
    juce::uint8 KgetModuleType() const noexcept { return moduleType; }
    const juce::String& KgetUnit() const noexcept { return unit; }
    juce::uint16 KgetPrecision() const noexcept { return precision; }
    bool KisNoRead() const noexcept { return noRead; }
    const juce::String& KgetDisplayFormat() const noexcept { return displayFormat; }
    int KgetDisplayDecimals() const noexcept { return displayDecimals; }
    const juce::StringArray& KgetChoiceTexts() const noexcept { return choiceTexts; }
    const juce::Array<int>& KgetChoiceItemIDs() const noexcept { return choiceItemIDs; }
    const std::map<int, juce::String>& KgetMappedTexts() const noexcept { return mappedTexts; }
    bool KisNonCurrentValue() const noexcept { return nonCurrentValue; }
    bool KisNoPreset() const noexcept { return noPreset; }
    int KgetDuplicatePolicy() const noexcept { return duplicatePolicy; }

    /** The highest raw value that can carry a mapped text (STR_0 .. STR_256). */
    static constexpr int kMaxMappedValue = 256;

    /** Whether a parameter of the duplicate policy has an instance at (channel, aux) of a
        module with that many channels, where the channel equal to the count stands for the
        module level: MODULE at the module level and aux 0, CHANNEL on each channel at aux 0,
        AUX and AUX_CHNL0 at the module level on every aux, CHANNEL_AUX on each channel and
        aux, no other policy anywhere. channelByte gets the channel byte of the instance's key
        (255 for MODULE and AUX, 0 for AUX_CHNL0, else the channel). */
    static bool KhasInstanceAt (int policy, int channel, int aux, int channels, juce::uint8& channelByte) noexcept;

private:
    using Base = KObjectDefinition;

    juce::String kformat (double value) const;

    int valueType = 0;
    juce::var defaultValue;
    int rawMaximum = 1;
    int rawMinimum = 0;
    int rawStep = 1;
    bool hasMapStrings = false;
    juce::uint8 moduleType = 0;
    juce::String unit;
    juce::uint16 precision = 0;
    bool noRead = false;
    juce::String displayFormat;
    int displayDecimals = 0;
    juce::StringArray choiceTexts;
    juce::Array<int> choiceItemIDs;
    std::map<int, juce::String> mappedTexts;
    bool nonCurrentValue = false;
    bool noPreset = false;
    int duplicatePolicy = K_DUPLICATE_NONE;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KParameterDefinition)
};

/** Mini-control type of a DSP parameter. */
enum KMiniControlType : int
{
    K_MINI_CONTROL_NONE = 0,
    K_MINI_CONTROL_DIAL,        // "MINI_CONTROL_DIAL"
    K_MINI_CONTROL_BUTTON,      // "MINI_CONTROL_BUTTON"
    K_MINI_CONTROL_DIAL_BUTTON  // "MINI_CONTROL_DIAL_BUTTON"
};

/** A parameter of a DSP module (DSP_PARAMETER): adds its mini-control type, hardware roles
    and what 3rd-party control may do with it. Owned by its module definition. */
class KDSPParameterDefinition : public KParameterDefinition
{
public:
    KDSPParameterDefinition();
    ~KDSPParameterDefinition() override;

    /** The parameter part, then MIC_PRE_PARAM, HW_LOGIC_OUT_PARAM, USB_CTL_PARAM, LIMIT,
        MINI_CONTROL_TYPE, THIRD_TYPE, THIRD_STRING_TYPE, THIRD_TOGGLE, THIRD_INC. Returns the
        parameter part's ID. */
    int KloadXML (const juce::XmlElement* element) override;

    int KgetMiniControlType() const noexcept { return miniControlType; }
    bool KisMicPreParameter() const noexcept { return micPreParameter; }
    bool KisHWLogicOutParameter() const noexcept { return hwLogicOutParameter; }
    bool KisUSBControlParameter() const noexcept { return usbControlParameter; }
    bool KisLimitParameter() const noexcept { return limitParameter; }
    bool KisThirdPartyToggle() const noexcept { return thirdPartyToggle; }
    bool KisThirdPartyIncrement() const noexcept { return thirdPartyIncrement; }
    juce::uint8 KgetThirdPartyType() const noexcept { return thirdPartyType; }
    juce::uint8 KgetThirdPartyStringType() const noexcept { return thirdPartyStringType; }

private:
    using Base = KParameterDefinition;

    int miniControlType = K_MINI_CONTROL_NONE;
    bool micPreParameter = false;
    bool hwLogicOutParameter = false;
    bool usbControlParameter = false;
    bool limitParameter = false;
    bool thirdPartyToggle = false;
    bool thirdPartyIncrement = false;
    juce::uint8 thirdPartyType = 0;
    juce::uint8 thirdPartyStringType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPParameterDefinition)
};

/** A parameter of a control-logic module (CTL_PARAMETER): the parameter part alone. */
class KCTLParameterDefinition : public KParameterDefinition
{
public:
    KCTLParameterDefinition();
    ~KCTLParameterDefinition() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLParameterDefinition)
};

/** A parameter of an AW module (AW_DSP_PARAMETER): adds its handle on the device. */
class KAWDSPParameterDefinition : public KParameterDefinition
{
public:
    KAWDSPParameterDefinition();
    ~KAWDSPParameterDefinition() override;

    /** The parameter part, then HANDLE. Returns the parameter part's ID. */
    int KloadXML (const juce::XmlElement* element) override;

    const juce::String& KgetHandle() const noexcept { return handle; }

private:
    using Base = KParameterDefinition;

    juce::String handle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KAWDSPParameterDefinition)
};
