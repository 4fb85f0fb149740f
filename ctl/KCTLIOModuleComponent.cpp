/*
 * Moves values between the control network and one bound device proxy, and keeps the ranges that
 * describe the mapping. A pass takes the lock, bundles its tables into a KIOPass and offers first
 * the network input, then the device value, to two hooks that are empty here. Overrides answer
 * through the KIOPass methods, KreportOwn and KwriteToDevice. KbuildTargetText has to run before a
 * report is made, because reports point at the text it stores.
 */
#include "ctl/KCTLIOModuleComponent.h"

#include "ctl/KCTLValues.h"
#include "ctl/KCTLXmlNames.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "proxies/KDSPProxy.h"

namespace
{
    constexpr juce::uint8 ioOwnParameter = 0;

    int ioReadInteger (const juce::XmlElement& element, const char* name, int unset)
    {
        // An absent attribute gives the unset value; one that is there is parsed, so the fallback
        // does not apply to its text.
        return element.hasAttribute (name) ? KUtility::KparseLeadingInteger (element.getStringAttribute (name)) : unset;
    }
}

KCTLIOModuleComponent::KCTLIOModuleComponent() = default;
KCTLIOModuleComponent::~KCTLIOModuleComponent() = default;

void KCTLIOModuleComponent::KobjectInitialize()
{
    // Only the pointer is dropped; the proxy belongs to whoever bound it and is not deleted.
    outputDevice = nullptr;
    KsetUIRange (kUnsetUIMaximum, kUnsetUIMinimum, kUnsetUIStep);
    KsetDSPRange (kUnsetDSPMaximum, kUnsetDSPMinimum);
    KCTLCompilableComponent::KobjectInitialize();
}

void KCTLIOModuleComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KCTLCompilableComponent::KobjectClone (clone, deep);
    // The base clone has already run here, also for null; cloning onto itself leaves no ranges to
    // copy.
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KCTLIOModuleComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLIOModuleComponent::KobjectClone: Invalid object type!");
        return;
    }

    // Only the ranges are carried over. The device binding and target text are not, so the copy
    // does not start driving the same proxy.
    target->KsetUIRange (uiMaximum, uiMinimum, uiStep);
    target->KsetDSPRange (dspMaximum, dspMinimum);
}

bool KCTLIOModuleComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    // When the base load fails, the ranges keep their former values.
    if (! KCTLCompilableComponent::KloadXMLAttribute (element))
        return false;

    KsetUIRange (element.getDoubleAttribute (KCTLXml::UI_MAX, kUnsetUIMaximum),
                 element.getDoubleAttribute (KCTLXml::UI_MIN, kUnsetUIMinimum),
                 element.getDoubleAttribute (KCTLXml::UI_STEP, kUnsetUIStep));
    KsetDSPRange (ioReadInteger (element, KCTLXml::DSP_MAX, kUnsetDSPMaximum),
                  ioReadInteger (element, KCTLXml::DSP_MIN, kUnsetDSPMinimum));
    return true;
}

bool KCTLIOModuleComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // The chain stops at the first failed write, so the attributes after it are not written and
    // the result is false.
    return KCTLCompilableComponent::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KCTLXml::UI_MAX, KCTLValue::KnumberText (uiMaximum))
        && kwriteAttribute (stream, KCTLXml::UI_MIN, KCTLValue::KnumberText (uiMinimum))
        && kwriteAttribute (stream, KCTLXml::UI_STEP, KCTLValue::KnumberText (uiStep))
        && kwriteAttribute (stream, KCTLXml::DSP_MAX, juce::String (dspMaximum))
        && kwriteAttribute (stream, KCTLXml::DSP_MIN, juce::String (dspMinimum));
}

bool KCTLIOModuleComponent::KisProcessRequired (const KCTLFlagTable&)
{
    return true;
}

bool KCTLIOModuleComponent::KisControlSupported (const KControlBaseComponent*)
{
    return false;
}

bool KCTLIOModuleComponent::KsetRangeFromControl (const KControlBaseComponent*)
{
    return false;
}

void KCTLIOModuleComponent::KsetUIRange (double maximum, double minimum, double step) noexcept
{
    // The maximum comes first in the argument list; values are stored as given, neither swapped
    // nor clamped.
    uiMaximum = maximum;
    uiMinimum = minimum;
    uiStep = step;
}

void KCTLIOModuleComponent::KsetDSPRange (int maximum, int minimum) noexcept
{
    dspMaximum = maximum;
    dspMinimum = minimum;
}

//==============================================================================
void KCTLIOModuleComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());

    if (outputDevice != nullptr)
    {
        // Holds references to the caller's tables, so a hook must not keep the pass beyond its own
        // call.
        const KIOPass pass { values, presentFlags, updatedFlags, targets, texts, KgetInputBuffer (0), KgetOutputBuffer (0) };

        // Buffer number 0 is passed over before its flags are looked at.
        if (pass.in >= 1 && KisFlagSet (presentFlags, pass.in) && KisFlagSet (updatedFlags, pass.in))
        {
            // A flagged buffer without a value slot reaches the hook as a void var.
            const auto* input = KgetValue (values, pass.in);
            KtakeInput (pass, input != nullptr ? *input : juce::var());
        }

        // Read after the input hook has returned: if both hooks set output 0, the device value is
        // the one that stays.
        juce::var deviceValue;
        // Runs in every pass in which the device holds a value, changed or not, so an override
        // that wants to emit changes only has to compare for itself.
        if (KreadDeviceValue (deviceValue))
            KtakeDeviceValue (pass, deviceValue);
    }

    KsetValueUpdated (false);
}

void KCTLIOModuleComponent::KtakeInput (const KIOPass&, const juce::var&) {}
void KCTLIOModuleComponent::KtakeDeviceValue (const KIOPass&, const juce::var&) {}

void KCTLIOModuleComponent::KreportOwn (const KIOPass& pass, const juce::String& text)
{
    // Hands over the address of the member, not a copy; rebuilding the text or destroying the
    // module affects reports still holding it.
    Kreport (pass.targets, pass.texts, &targetText, text);
}

bool KCTLIOModuleComponent::KIOPass::KisOutputPresent() const
{
    return KisFlagSet (presentFlags, out);
}

void KCTLIOModuleComponent::KIOPass::KsetOutputValue (const juce::var& value) const
{
    // Without a slot for the output buffer the value is dropped silently.
    if (auto* slot = KgetValue (values, out))
        *slot = value;
}

void KCTLIOModuleComponent::KIOPass::Kemit (const juce::var& value) const
{
    KemitValue (values, presentFlags, updatedFlags, out, value);
}

void KCTLIOModuleComponent::KIOPass::KmarkOutputPresent() const { KsetFlag (presentFlags, out); }
void KCTLIOModuleComponent::KIOPass::KmarkOutputUpdated() const { KsetFlag (updatedFlags, out); }

//==============================================================================
void KCTLIOModuleComponent::KbuildTargetText()
{
    targetText = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, ioOwnParameter);
}

juce::var KCTLIOModuleComponent::KgetOwnStoredValue (const juce::var& zero) const
{
    // Uses the same key as KbuildTargetText, so this reads the value stored for the target the
    // module reports.
    return KgetStoredValue (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, ioOwnParameter, zero);
}

bool KCTLIOModuleComponent::KisDeviceAvailable() const
{
    return outputDevice != nullptr && outputDevice->KisOnline();
}

bool KCTLIOModuleComponent::KreadDeviceValue (juce::var& value) const
{
    // Asks for a received value, not for KisOnline, which only the write path tests.
    if (outputDevice == nullptr || ! outputDevice->KhasValueReceived())
        return false;

    value = outputDevice->KgetCachedValueData();
    return true;
}

void KCTLIOModuleComponent::KwriteToDevice (const juce::var& value)
{
    // A value meant for a missing or offline device is dropped; it is not kept here for a later
    // retry.
    if (KisDeviceAvailable())
        outputDevice->KupdateNetwork (value, false);
}
