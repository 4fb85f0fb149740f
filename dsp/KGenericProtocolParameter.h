#pragma once

#include <juce_core/juce_core.h>

/** One typed value of a generic protocol's key or device parameter list (elements
    KEY_PARAM_ID and DEVICE_PARAM_ID): its number, its type code (KGenericDataType), its name
    and its value as text. Owned by its protocol description. */
class KGenericProtocolParameter
{
public:
    KGenericProtocolParameter() = default;

    /** Reads ID (-1 when absent), PARAM_ID_D_TYPE (0), NAME and DEFAULT; returns the ID. */
    int KloadXML (const juce::XmlElement& element);

    /** Writes the entry as an element of the given name, texts escaped; false at the first
        failed write. */
    bool KwriteXML (juce::OutputStream& stream, const char* tagName) const;

    /** Copies ID, type, name and default; nothing for null. */
    void KcopyTo (KGenericProtocolParameter* destination) const;

    int KgetID() const noexcept { return id; }
    int KgetDataType() const noexcept { return dataType; }
    const juce::String& KgetName() const noexcept { return name; }
    const juce::String& KgetDefault() const noexcept { return defaultText; }

    // For the editors of parameter lists, which number and rename their entries.
    void KsetID (int newID) noexcept { id = newID; }
    void KsetDataType (int newDataType) noexcept { dataType = newDataType; }
    void KsetName (const juce::String& newName) { name = newName; }
    void KsetDefault (const juce::String& newDefault) { defaultText = newDefault; }

private:
    int id = -1;
    int dataType = 0;
    juce::String name;
    juce::String defaultText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericProtocolParameter)
};
