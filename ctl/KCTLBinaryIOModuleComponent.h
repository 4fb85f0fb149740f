#pragma once

#include "ctl/KCTLIOModuleComponent.h"

/** The byte-stream IO module (object type 800006, "BIN____C"): mirrors a byte-stream
    parameter of a device, sent to it as hexadecimal text. */
class KCTLBinaryIOModuleComponent : public KCTLIOModuleComponent
{
public:
    KCTLBinaryIOModuleComponent();

    /** Frees the stored bytes. */
    ~KCTLBinaryIOModuleComponent() override;

    /** Builds the report target and empties the stored bytes, then sets value updated. */
    void KinitializeProcessControl() override;

    /** Frees the stored bytes. */
    void KreleaseProcessControl() override;

    /** Any control; its ranges are not taken. */
    bool KisControlSupported (const KControlBaseComponent* control) override;
    bool KsetRangeFromControl (const KControlBaseComponent* control) override;

    const juce::MemoryBlock& KgetStoredBytes() const noexcept { return storedBytes; }

protected:
    /** Bytes on the input are stored, reported (as UTF-8 text), emitted on output 0 and
        written to an available device as hexadecimal text; a value without bytes is left. */
    void KtakeInput (const KIOPass& pass, const juce::var& input) override;

    /** A byte block the device holds is stored, emitted and reported. */
    void KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue) override;

private:
    juce::MemoryBlock storedBytes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBinaryIOModuleComponent)
};
