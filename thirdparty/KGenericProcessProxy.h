#pragma once

#include "thirdparty/KGenericProtocolRecord.h"

#include <juce_core/juce_core.h>

#include <vector>

/** A processing proxy of an incoming message (element PROCESS_PROXY): which message fields
    give the entries of a parameter identifier, which entries get fixed values, which field
    carries the value and how the value is masked and shifted. Owned by its message
    description; read once, then only read. */
class KGenericProcessProxy
{
public:
    KGenericProcessProxy() = default;

    /** Reads the record from a PROCESS_PROXY element. The message reader then replaces the
        index by the element's position among its siblings. Always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** Writes the PROCESS_PROXY element with its HARDCODE_PARAM_ID children; false at the
        first failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** The bytes of a HARDCODED_VALUE text as a processing proxy reads it; width is their
        count (0 and no bytes for an empty text). */
    static std::vector<juce::uint8> KparseHardcodedValue (const juce::String& text, int dataType, int& width);

    void KsetIndex (juce::uint8 position) noexcept { index = position; }

    juce::uint8 KgetIndex() const noexcept { return index; }
    const std::vector<int>& KgetKeyFields() const noexcept { return keyFields; }
    int KgetValueField() const noexcept { return valueField; }
    bool KisCreateProxyIfNeeded() const noexcept { return createProxy; }
    juce::uint8 KgetBitMask() const noexcept { return bitMask; }
    juce::uint8 KgetBitShift() const noexcept { return bitShift; }
    const std::vector<KGenericHardcodedEntry>& KgetHardcodedEntries() const noexcept { return entries.KgetEntries(); }

private:
    juce::uint8 index = 0;
    std::vector<int> keyFields;
    int valueField = 0;
    bool createProxy = false;
    juce::uint8 bitMask = 0;
    juce::uint8 bitShift = 0;
    KGenericHardcodedEntries entries;

    JUCE_LEAK_DETECTOR (KGenericProcessProxy)
};
