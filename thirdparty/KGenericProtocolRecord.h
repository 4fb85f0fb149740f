#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One parameter-identifier entry with a fixed value (element HARDCODE_PARAM_ID). */
struct KGenericHardcodedEntry
{
    int entryNumber = -1;            ///< PARAM_KEY_NUM: index of the identifier's entry
    std::vector<juce::uint8> bytes;  ///< the value, width bytes long (none once cleared)
    int width = 0;                   ///< VALUE_WIDTH as stored, at least 1
    int dataType = 1000;             ///< FIELD_D_TYPE
};

/** The HARDCODE_PARAM_ID children of a processing proxy or a field proxy, in the order read.
    Only entries with an entry number of 0 or more and at least one value byte are kept;
    others are dropped without a log line. */
class KGenericHardcodedEntries
{
public:
    /** Where the entries stand: their text values of the text types read differently. */
    enum class Owner
    {
        processProxy, ///< a text value gives all its UTF-8 bytes
        fieldProxy    ///< a text value gives VALUE_WIDTH bytes (zero-filled past its end)
    };

    /** Appends the element's HARDCODE_PARAM_ID children (tag in any case). */
    void KloadChildren (const juce::XmlElement& parent, Owner owner);

    /** Writes one HARDCODE_PARAM_ID element per entry; false at the first failed write. A
        text value is written as the text whose UTF-8 form its bytes are (up to the first zero
        byte), so that reading it back gives the same bytes. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Frees the value bytes of every entry; entry numbers, widths and types stay. */
    void KclearValues();

    /** The bytes of a HARDCODED_VALUE text: for the text types (30, 31, 32) the text's own
        bytes as the owner says, for every other type one byte per hexadecimal token; nothing
        for an empty text. The width is the number of bytes. */
    static std::vector<juce::uint8> KparseValue (const juce::String& text, int dataType, int valueWidth, Owner owner);

    const std::vector<KGenericHardcodedEntry>& KgetEntries() const noexcept { return entries; }

private:
    std::vector<KGenericHardcodedEntry> entries;
};

/** The field proxy of a proxy field (element FIELD_PROXY): the identifier entries that get
    fixed values in the copies of a parameter identifier which the proxy fields of an
    outgoing message carry. Owned by its field; read once, then only read. */
class KGenericProtocolRecord
{
public:
    /** Adds the entries of a FIELD_PROXY element. Always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** Writes the FIELD_PROXY element; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Frees the value bytes of every entry; entry numbers, widths and types stay, so an
        entry's width no longer tells how many bytes it holds. */
    void KclearHardcodedValues() { entries.KclearValues(); }

    const std::vector<KGenericHardcodedEntry>& KgetHardcodedEntries() const noexcept { return entries.KgetEntries(); }

private:
    KGenericHardcodedEntries entries;

    JUCE_LEAK_DETECTOR (KGenericProtocolRecord)
};
