/*
 * Converts HARDCODE_PARAM_ID children to byte values and back. On loading, KparseValue picks the
 * reading by data type first and by owner second, and the byte count it yields decides whether the
 * entry is kept. On saving, text types go through recordTextOfBytes, which decodes UTF-8 by the
 * lead byte table above it, and other types are written as hexadecimal. The field proxy record
 * only wraps such a list in its FIELD_PROXY element. Save before clearing the values, since saving
 * writes the bytes still held.
 */
#include "thirdparty/KGenericProtocolRecord.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericFieldDataType.h"
#include "thirdparty/KGenericXmlNames.h"

#include <algorithm>

namespace
{
    // The bytes a UTF-8 sequence led by this byte has, and the range of its second byte (which
    // rules out overlong forms, surrogates and code points past U+10FFFF); 0 for a byte that
    // leads none.
    struct RecordUTF8Lead
    {
        int length;
        juce::uint8 secondLow;
        juce::uint8 secondHigh;
    };

    RecordUTF8Lead recordUTF8LeadOf (juce::uint8 lead)
    {
        if (lead < 0x80) return { 1, 0, 0 };
        // 0xc0 and 0xc1 are left out because they could only lead overlong forms of 7-bit
        // characters. Like the continuation bytes 0x80 to 0xbf, they fall through to length 0.
        if (lead >= 0xc2 && lead <= 0xdf) return { 2, 0x80, 0xbf };
        // The smallest sequence here is e0 a0 80, which is U+0800, the first code point that needs
        // three bytes.
        if (lead == 0xe0) return { 3, 0xa0, 0xbf };
        // This test must stand before the range e1 to ef, which contains 0xed. The limit 0x9f ends
        // at U+D7FF, just below the surrogates.
        if (lead == 0xed) return { 3, 0x80, 0x9f };
        if (lead >= 0xe1 && lead <= 0xef) return { 3, 0x80, 0xbf };
        if (lead == 0xf0) return { 4, 0x90, 0xbf };
        if (lead >= 0xf1 && lead <= 0xf3) return { 4, 0x80, 0xbf };
        // f4 8f bf bf is U+10FFFF, the last code point.
        if (lead == 0xf4) return { 4, 0x80, 0x8f };
        return { 0, 0, 0 };
    }

    // The text of a text value up to its first zero byte whose UTF-8 form begins with those
    // bytes, since that is how the readers turn the text back into bytes: a UTF-8 sequence as
    // its character, one that the end cuts short (a field proxy's width may cut a character)
    // completed with the lowest bytes that make it whole, any other byte as the character of
    // its code.
    juce::String recordTextOfBytes (const std::vector<juce::uint8>& bytes)
    {
        // Without a zero byte, end is the full size.
        const auto end = (size_t) (std::find (bytes.begin(), bytes.end(), (juce::uint8) 0) - bytes.begin());
        juce::String text;

        for (size_t i = 0; i < end;)
        {
            const auto lead = recordUTF8LeadOf (bytes[i]);
            bool whole = lead.length > 0;
            size_t present = 1;
            // The shift leaves the payload bits of the lead byte: mask 0x1f for two bytes, 0x0f
            // for three, 0x07 for four. For c3 a9 the lead gives 3, and the loop then makes (3 <<
            // 6) | 0x29 = 0xe9.
            juce::uint32 codePoint = lead.length == 1 ? bytes[i]
                                                      : (juce::uint32) (bytes[i] & (0x7f >> lead.length));

            for (int k = 1; whole && k < lead.length; ++k)
            {
                const auto low = k == 1 ? lead.secondLow : (juce::uint8) 0x80;
                const auto high = k == 1 ? lead.secondHigh : (juce::uint8) 0xbf;
                // Stands in for a byte past the end. The bytes e2 82 become U+2080, whose form is
                // e2 82 80, and a field proxy of width 2 cuts that back to e2 82.
                auto next = low;
                if (i + (size_t) k < end)
                {
                    next = bytes[i + (size_t) k];
                    whole = next >= low && next <= high;
                    ++present;
                }
                codePoint = (codePoint << 6) | (juce::uint32) (next & 0x3f);
            }

            if (whole)
            {
                text += juce::String::charToString ((juce::juce_wchar) codePoint);
                // Moves on by the bytes really read, not by the sequence length, so a completed
                // sequence does not carry i past the end.
                i += present;
            }
            else
            {
                // Only the lead byte is used up here; the bytes after it are examined afresh as
                // possible leads.
                text += juce::String::charToString ((juce::juce_wchar) bytes[i]);
                ++i;
            }
        }
        return text;
    }
}

void KGenericHardcodedEntries::KloadChildren (const juce::XmlElement& parent, Owner owner)
{
    for (const auto* child : parent.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KGenericXml::kHardcodedEntry))
            continue;

        KGenericHardcodedEntry entry;
        // A missing number gives -1, which the check below turns away.
        entry.entryNumber = KDefinitionXml::KgetClampedIntegerAttribute (*child, KGenericXml::kEntryNumber, -1);
        const int valueWidth = KDefinitionXml::KgetClampedIntegerAttribute (*child, KGenericXml::kValueWidth, -1);
        entry.dataType = KDefinitionXml::KgetClampedIntegerAttribute (*child, KGenericXml::kFieldDataType, K_FIELD_UNKNOW_TYPE);
        entry.bytes = KparseValue (KDefinitionXml::KgetTextAttribute (*child, KGenericXml::kHardcodedValue),
                                   entry.dataType, valueWidth, owner);
        // The width follows from the bytes and not from VALUE_WIDTH: three hexadecimal tokens give
        // 3 whatever the attribute says.
        entry.width = (int) entry.bytes.size();

        // A width of 0 comes from an empty text, or from a field proxy text whose VALUE_WIDTH is
        // missing or not positive.
        if (entry.entryNumber >= 0 && entry.width >= 1)
            entries.push_back (std::move (entry));
    }
}

bool KGenericHardcodedEntries::KsaveXML (juce::OutputStream& stream) const
{
    for (const auto& entry : entries)
    {
        const auto value = KisGenericPlainTextType (entry.dataType)
                               ? recordTextOfBytes (entry.bytes)
                               : KUtility::KconvertRawBytesToHexText (entry.bytes.data(), (unsigned int) entry.bytes.size());

        if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                      + KGenericXml::kHardcodedEntry)
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kEntryNumber, juce::String (entry.entryNumber))
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kFieldDataType, juce::String (entry.dataType))
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kHardcodedValue, value)
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kValueWidth, juce::String (entry.width))
            || ! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kClose) + KXmlText::kOpenEnd
                                                         + KGenericXml::kHardcodedEntry + KXmlText::kClose))
            return false;
    }
    return true;
}

std::vector<juce::uint8> KGenericHardcodedEntries::KparseValue (const juce::String& text, int dataType, int valueWidth, Owner owner)
{
    if (text.isEmpty())
        return {};

    // The type is decided before the owner, so hexadecimal values ignore both owner and width.
    if (! KisGenericPlainTextType (dataType))
        return KDefinitionXml::KsplitHexByteList (text);

    const auto* utf8 = text.toRawUTF8();
    const auto available = (size_t) text.getNumBytesAsUTF8();

    // The whole text: counting its characters instead would cut the bytes of any text with
    // a character beyond 7 bits.
    if (owner == Owner::processProxy)
        return std::vector<juce::uint8> (utf8, utf8 + available);

    if (valueWidth <= 0)
        return {};

    // The buffer starts as zeros and takes at most valueWidth bytes: "AB" at width 4 gives 41 42
    // 00 00, "ABCD" at width 2 gives 41 42. The cut counts bytes, so it may fall inside a
    // character.
    std::vector<juce::uint8> bytes ((size_t) valueWidth, 0);
    std::copy_n (utf8, std::min (available, (size_t) valueWidth), bytes.begin());
    return bytes;
}

void KGenericHardcodedEntries::KclearValues()
{
    // The entries stay in the list, so code that reads values afterwards must go by bytes.size().
    for (auto& entry : entries)
        entry.bytes = {};
}

bool KGenericProtocolRecord::KloadXML (const juce::XmlElement& element)
{
    // The fieldProxy owner makes each text value exactly VALUE_WIDTH bytes long.
    entries.KloadChildren (element, KGenericHardcodedEntries::Owner::fieldProxy);
    return true;
}

bool KGenericProtocolRecord::KsaveXML (juce::OutputStream& stream) const
{
    // The closing tag gets a line of its own even when there are no entries.
    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                   + KGenericXml::kFieldProxy + KXmlText::kClose)
        && entries.KsaveXML (stream)
        && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd
                                                   + KGenericXml::kFieldProxy + KXmlText::kClose);
}
