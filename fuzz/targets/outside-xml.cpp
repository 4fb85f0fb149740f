// The reader of XML documents that come from outside: any bytes must parse (or be refused with
// a reason) without reading other files, expanding declared entities or reading past the
// text. A document the reader takes is nested no deeper than its bound, and, without a
// document type declaration, reads exactly as the framework reads it wherever the framework
// reads it right.

#include "foundation/KOutsideXml.h"
#include "KFuzzText.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectOutsideXml (bool condition)
{
    if (! condition)
        std::abort();
}

// The framework reads a character reference of more than 8 hexadecimal or 12 decimal digits
// (leading zeros count) as other characters; its tree is no measure of such a document.
bool kholdsLongCharacterReference (const juce::String& text)
{
    const auto* s = text.toRawUTF8();
    for (const auto* p = std::strstr (s, "&#"); p != nullptr; p = std::strstr (p + 2, "&#"))
    {
        const bool hex = p[2] == 'x' || p[2] == 'X';
        int digits = 0;
        for (const auto* d = p + (hex ? 3 : 2); hex ? std::isxdigit ((unsigned char) *d) != 0 : std::isdigit ((unsigned char) *d) != 0; ++d)
            ++digits;
        if (digits > (hex ? 8 : 12))
            return true;
    }
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 65536)
        return 0;

    const auto given = kfuzzInputAsText (input, inputSize);
    KOutsideXmlRefusal refusal;
    const auto ours = KUtility::KparseOutsideXMLText (given, refusal);
    kexpectOutsideXml ((ours == nullptr) == (refusal.kind != KOutsideXmlRefusal::Kind::none));
    kexpectOutsideXml ((ours == nullptr) != refusal.logText.isEmpty());

    // The reader parses the text in its shortest UTF-8 form (the framework overruns copies of
    // overlong forms): that form is stable, and it is what the framework is compared on.
    const auto text = KUtility::KshortestFormUTF8 (given);
    kexpectOutsideXml (std::strcmp (KUtility::KshortestFormUTF8 (text).toRawUTF8(), text.toRawUTF8()) == 0);
    kexpectOutsideXml ((size_t) text.getNumBytesAsUTF8() == juce::CharPointer_UTF8::getBytesRequiredFor (text.getCharPointer()));

    if (ours == nullptr)
        return 0;

    // Iteratively: the depth is what is being checked.
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { ours.get(), 1 } };
    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = juce::jmax (deepest, depth);
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }
    kexpectOutsideXml (deepest <= KUtility::kMaxOutsideXMLDepth + 1); // text elements count one more

    // Where the framework reads a document the reader took, it reads the same tree (it
    // refuses some well-formed ones: names in other scripts, a leading byte-order mark).
    if (! text.contains ("<!DOCTYPE") && ! kholdsLongCharacterReference (text))
    {
        const auto framework = juce::XmlDocument (text).getDocumentElement();
        kexpectOutsideXml (framework == nullptr || ours->isEquivalentTo (framework.get(), false));
    }

    return 0;
}
