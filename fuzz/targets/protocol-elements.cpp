// The elements below a generic protocol description, from a file: the input is parsed as an
// element, and it and each of its children is read by the record its tag names (value table,
// string table, message, field, processing proxy, field proxy). What a record writes must
// parse, read back into a fresh record and be written again: byte for byte for the records
// that keep lists, line for line for the tables, which write in the order of their hash
// indexes, and byte for byte from the second writing on for messages, which number their
// processing proxies by where they stand in the element.

#include "definitions/KDefinitionXmlReading.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericProcessProxy.h"
#include "thirdparty/KGenericProtocolRecord.h"
#include "thirdparty/KGenericStringToValueTable.h"
#include "thirdparty/KGenericValueTable.h"
#include "KFuzzText.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectElement (bool condition)
{
    if (! condition)
        std::abort();
}

template <typename Record>
juce::String kwriteElement (const Record& record)
{
    juce::MemoryOutputStream stream;
    kexpectElement (record.KsaveXML (stream));
    return stream.toUTF8();
}

// Every element opens on a line of its own, so the lines of a table's text are its entries.
juce::StringArray ksortedElementLines (const juce::String& text)
{
    auto lines = juce::StringArray::fromTokens (text, "\n", "");
    lines.sort (false);
    return lines;
}

// The written text parsed again; a writer whose text does not parse is a finding.
std::unique_ptr<juce::XmlElement> kparseWritten (const juce::String& text)
{
    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    kexpectElement (element != nullptr);
    return element;
}

enum class KElementOrder
{
    exact,         // the second writing equals the first
    linesOnly,     // the same lines, in any order
    exactFromSecond
};

template <typename Record>
void kroundTripElement (const juce::XmlElement& element, KElementOrder order)
{
    Record original;
    original.KloadXML (element);
    const auto first = kwriteElement (original);

    Record reread;
    reread.KloadXML (*kparseWritten (first));
    const auto second = kwriteElement (reread);

    Record again;
    again.KloadXML (*kparseWritten (second));
    const auto third = kwriteElement (again);

    switch (order)
    {
        case KElementOrder::exact:
            kexpectElement (first == second && second == third);
            break;
        case KElementOrder::linesOnly:
            kexpectElement (ksortedElementLines (first) == ksortedElementLines (second));
            kexpectElement (ksortedElementLines (second) == ksortedElementLines (third));
            break;
        case KElementOrder::exactFromSecond:
            kexpectElement (second == third);
            break;
    }
}

// The framework's parser grows a quoted value by one copy per entity, so its time is quadratic
// in the value's length. Inputs with a value far longer than any description holds are left
// out, which keeps one input well inside the time limit; the longest seed value is about 19 KB.
bool khasOverlongQuotedValue (const std::uint8_t* input, std::size_t inputSize)
{
    constexpr std::size_t longestValue = 24 * 1024;
    std::size_t run = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < inputSize; ++i)
    {
        if (input[i] == '"')
        {
            quoted = ! quoted;
            run = 0;
        }
        else if (quoted && ++run > longestValue)
        {
            return true;
        }
    }

    return false;
}

void kroundTripByTag (const juce::XmlElement& element)
{
    if (KDefinitionXml::KhasTagName (&element, "VALUE_TABLE"))
        kroundTripElement<KGenericValueTable> (element, KElementOrder::linesOnly);
    else if (KDefinitionXml::KhasTagName (&element, "STRING_TO_INT_TABLE"))
        kroundTripElement<KGenericStringToValueTable> (element, KElementOrder::linesOnly);
    else if (KDefinitionXml::KhasTagName (&element, "MSG"))
        kroundTripElement<KGenericMessageDescription> (element, KElementOrder::exactFromSecond);
    else if (KDefinitionXml::KhasTagName (&element, "FIELD"))
        kroundTripElement<KGenericFieldDescription> (element, KElementOrder::exact);
    else if (KDefinitionXml::KhasTagName (&element, "PROCESS_PROXY"))
        kroundTripElement<KGenericProcessProxy> (element, KElementOrder::exact);
    else if (KDefinitionXml::KhasTagName (&element, "FIELD_PROXY"))
        kroundTripElement<KGenericProtocolRecord> (element, KElementOrder::exact);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (khasOverlongQuotedValue (input, inputSize))
        return 0;

    // As the framework reads a file: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    const auto text = kfuzzInputAsText (input, inputSize);
    juce::XmlDocument document (text);
    const auto element = document.getDocumentElement();
    if (element == nullptr)
        return 0;

    kroundTripByTag (*element);
    for (const auto* child : element->getChildIterator())
        kroundTripByTag (*child);
    return 0;
}
