/*
 * Holds the last byte stream and passes it between the block input and a device. Input is stored,
 * reported, emitted and written to the device as hexadecimal text; a device value is stored,
 * emitted and reported without that write. Initialise and release both empty the store.
 */
#include "ctl/KCTLBinaryIOModuleComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KTextConversions.h"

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
    // Conversion goes into a local, so a value without bytes leaves storedBytes as it was.
    juce::MemoryBlock bytes;
    if (! KCTLValue::KtoBytes (input, bytes))
        return;

    storedBytes = bytes;
    KreportOwn (pass, KCTLValue::KbytesAsText (storedBytes));
    pass.Kemit (storedBytes);
    KwriteToDevice (KUtility::KconvertBytesToHexText (storedBytes.getData(), (int) storedBytes.getSize()));
}

void KCTLBinaryIOModuleComponent::KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue)
{
    juce::MemoryBlock bytes;
    if (! KCTLValue::KtoBytes (deviceValue, bytes))
        return;

    // Nothing is written back here, so a value coming from the device is not echoed to it.
    storedBytes = bytes;
    pass.Kemit (storedBytes);
    KreportOwn (pass, KCTLValue::KbytesAsText (storedBytes));
}

bool KCTLBinaryIOModuleComponent::KisControlSupported (const KControlBaseComponent* control)
{
    return control != nullptr;
}

bool KCTLBinaryIOModuleComponent::KsetRangeFromControl (const KControlBaseComponent* control)
{
    return control != nullptr;
}
