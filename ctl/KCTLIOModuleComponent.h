#pragma once

#include "ctl/KCTLCompilableComponent.h"

class KControlBaseComponent;
class KDSPProxy;

/** The base of the three IO modules, which tie the control-logic network to one DSP parameter
    of a device: the block's parameter identifier names the parameter, and the module maps
    values between the device's raw range (DSP_MIN..DSP_MAX) and the range the control logic
    works in (UI_MIN..UI_MAX, step UI_STEP). The control-schematic editor makes one when a
    control-page control is dropped on the control schematic and lets it take its ranges from
    that control; the ranges are then saved as attributes.

    At run time a module mirrors the parameter's proxy (its output device) into the network
    and back; the console binds no proxy and runs no pass. The proxy is not owned. */
class KCTLIOModuleComponent : public KCTLCompilableComponent
{
public:
    // The unset ranges (after initialisation and as load defaults); the minimum is
    // -2147483647, not -2147483648.
    static constexpr double kUnsetUIMaximum = 2147483647.0;
    static constexpr double kUnsetUIMinimum = -2147483647.0;
    static constexpr double kUnsetUIStep = 2147483647.0;
    static constexpr int kUnsetDSPMaximum = 2147483647;
    static constexpr int kUnsetDSPMinimum = -2147483647;

    KCTLIOModuleComponent();
    ~KCTLIOModuleComponent() override;

    /** No output device and the five ranges unset, then the block initialisation. */
    void KobjectInitialize() override;

    /** The block clone; into another IO module also the five ranges, as a user copying a
        module expects. A target that is no IO module: a level-1 line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The block attributes, then UI_MAX, UI_MIN, UI_STEP (any decimal or exponent form) and
        DSP_MAX, DSP_MIN, each its unset value when missing. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The block attributes, then UI_MAX, UI_MIN, UI_STEP in general notation with six
        significant digits (2.14748e+09, 0.01, 100) and DSP_MAX, DSP_MIN in decimal. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** Always true: a module follows its device whether or not an input changed. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Without output device only clears value updated. Otherwise, under the block's lock:
        a value on input 0 whose buffer (at least 1) is present and updated goes to
        KtakeInput, then a value the device holds to KtakeDeviceValue; value updated is
        cleared at the end. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Whether the module can stand for the control; false here. */
    virtual bool KisControlSupported (const KControlBaseComponent* control);

    /** Takes the ranges from the control; false here. */
    virtual bool KsetRangeFromControl (const KControlBaseComponent* control);

    // --- fields ---

    /** The proxy of the bound parameter that a pass reads and writes; null for none. Not
        owned: whoever runs passes binds it and keeps it alive while it is bound. */
    void KsetOutputDevice (KDSPProxy* device) noexcept { outputDevice = device; }
    KDSPProxy* KgetOutputDevice() const noexcept { return outputDevice; }

    /** The module's report target, its parameter 0 at (9, 255, 0, 0) ("/CTL/LIN____C/12/9/255/0/0");
        built by the run-time initialisation. */
    const juce::String& KgetTargetText() const noexcept { return targetText; }

    double KgetUIMaximum() const noexcept { return uiMaximum; }
    double KgetUIMinimum() const noexcept { return uiMinimum; }
    double KgetUIStep() const noexcept { return uiStep; }
    int KgetDSPMaximum() const noexcept { return dspMaximum; }
    int KgetDSPMinimum() const noexcept { return dspMinimum; }

    void KsetUIRange (double maximum, double minimum, double step) noexcept;
    void KsetDSPRange (int maximum, int minimum) noexcept;

protected:
    /** One pass of a module: the tables, the buffers of input 0 and output 0 and the
        module's report target. */
    struct KIOPass
    {
        const KCTLValueTable& values;
        KCTLFlagTable& presentFlags;
        KCTLFlagTable& updatedFlags;
        KCTLTargetList& targets;
        juce::StringArray& texts;
        juce::uint32 in;
        juce::uint32 out;

        /** Whether output 0 held a value before. */
        bool KisOutputPresent() const;

        /** Replaces the value of output 0 without touching its flags. */
        void KsetOutputValue (const juce::var& value) const;

        /** Emits on output 0: the value, its present and updated flags. */
        void Kemit (const juce::var& value) const;

        void KmarkOutputPresent() const;
        void KmarkOutputUpdated() const;
    };

    /** What a module does with a present, updated value on input 0; nothing here. */
    virtual void KtakeInput (const KIOPass& pass, const juce::var& input);

    /** What a module does with the value its device holds; nothing here. */
    virtual void KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue);

    /** Appends one report of the module's own target. */
    void KreportOwn (const KIOPass& pass, const juce::String& text);

    /** Builds the module's report target (KgetTargetText). */
    void KbuildTargetText();

    /** The module's current value under (9, 255, 0, 0), or the zero given. */
    juce::var KgetOwnStoredValue (const juce::var& zero) const;

    /** Whether the output device is online (writes reach the device). */
    bool KisDeviceAvailable() const;

    /** True and the device's value (a copy taken under its lock) when the device has
        received one. */
    bool KreadDeviceValue (juce::var& value) const;

    /** Hands a value to the output device when it is available. */
    void KwriteToDevice (const juce::var& value);

private:
    KDSPProxy* outputDevice = nullptr;
    juce::String targetText;
    int dspMaximum = kUnsetDSPMaximum;
    int dspMinimum = kUnsetDSPMinimum;
    double uiMaximum = kUnsetUIMaximum;
    double uiMinimum = kUnsetUIMinimum;
    double uiStep = kUnsetUIStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLIOModuleComponent)
};
