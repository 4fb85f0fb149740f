// The reader of XML documents that come from outside: any bytes must parse (or be refused)
// without reading other files, expanding declared entities or reading past the text, and a
// document without a document type declaration must read exactly as the framework reads it
// wherever the framework reads it safely.

#include "foundation/KOutsideXml.h"
#include "KFuzzText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

    const auto given = kfuzzInputAsText (input, inputSize);
    juce::String refusal;
    const auto ours = KUtility::KparseOutsideXMLText (given, &refusal);

    // The reader parses the text in its shortest UTF-8 form (the framework overruns copies of
    // overlong forms): that form is stable, and it is what the framework is compared on.
    const auto text = KUtility::KshortestFormUTF8 (given);
    kexpectOutsideXml (std::strcmp (KUtility::KshortestFormUTF8 (text).toRawUTF8(), text.toRawUTF8()) == 0);
    kexpectOutsideXml ((size_t) text.getNumBytesAsUTF8() == juce::CharPointer_UTF8::getBytesRequiredFor (text.getCharPointer()));

    // The framework parses such text itself only where it is known to return safely: a
    // document the reader took, or one without any processing instruction (one followed by
    // text in an element makes the framework loop, which is why the reader refuses them) and
    // not refused for a character reference the framework would read past.
    const bool frameworkSafe = ours != nullptr
                               || (! text.contains ("<?") && refusal != "character reference without its end");
    if (! text.contains ("<!DOCTYPE") && frameworkSafe)
    {
        const auto framework = juce::XmlDocument (text).getDocumentElement();
        kexpectOutsideXml ((ours == nullptr) == (framework == nullptr));
        if (ours != nullptr)
            kexpectOutsideXml (ours->isEquivalentTo (framework.get(), false));
    }

    return 0;
}
