// The reader of XML documents that come from outside: any bytes must parse (or be refused)
// without reading other files, expanding declared entities or reading past the text, and a
// document without a document type declaration must read exactly as the framework reads it.

#include "foundation/KOutsideXml.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectOutsideXml (bool condition)
{
    if (! condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 65536)
        return 0;

    const auto text = juce::String::createStringFromData (input, (int) inputSize);
    const auto ours = KUtility::KparseOutsideXMLText (text);

    // The framework parses such text itself only where it is known to return: a document the
    // reader took, or one without any processing instruction (one followed by text in an
    // element makes the framework loop, which is why the reader refuses them).
    if (! text.contains ("<!DOCTYPE") && (ours != nullptr || ! text.contains ("<?")))
    {
        const auto framework = juce::XmlDocument (text).getDocumentElement();
        kexpectOutsideXml ((ours == nullptr) == (framework == nullptr));
        if (ours != nullptr)
            kexpectOutsideXml (ours->isEquivalentTo (framework.get(), false));
    }

    return 0;
}
