#include "ctl/KCTLBinaryIOModuleComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KTextConversions.h"

namespace
{
    juce::String binaryAsUTF8 (const juce::MemoryBlock& bytes)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }
}

KCTLBinaryIOModuleComponent::KCTLBinaryIOModuleComponent() = default;

KCTLBinaryIOModuleComponent::~KCTLBinaryIOModuleComponent()
{
    storedBytes.reset();
}

void KCTLBinaryIOModuleComponent::KinitializeProcessControl()
{
    KbuildTargetText();
    storedBytes.reset();
    KCTLIOModuleComponent::KinitializeProcessControl();
}

void KCTLBinaryIOModuleComponent::KreleaseProcessControl()
{
    storedBytes.reset();
}

void KCTLBinaryIOModuleComponent::KtakeInput (const KIOPass& pass, const juce::var& input)
{
    juce::MemoryBlock bytes;
    if (! KCTLValue::KtoBytes (input, bytes))
        return;

    storedBytes = bytes;
    KreportOwn (pass, binaryAsUTF8 (storedBytes));
    pass.Kemit (storedBytes);
    KwriteToDevice (KUtility::KconvertBytesToHexText (storedBytes.getData(), (int) storedBytes.getSize()));
}

void KCTLBinaryIOModuleComponent::KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue)
{
    juce::MemoryBlock bytes;
    if (! KCTLValue::KtoBytes (deviceValue, bytes))
        return;

    storedBytes = bytes;
    pass.Kemit (storedBytes);
    KreportOwn (pass, binaryAsUTF8 (storedBytes));
}

bool KCTLBinaryIOModuleComponent::KisControlSupported (const KControlBaseComponent* control)
{
    return control != nullptr;
}

bool KCTLBinaryIOModuleComponent::KsetRangeFromControl (const KControlBaseComponent* control)
{
    return control != nullptr;
}
