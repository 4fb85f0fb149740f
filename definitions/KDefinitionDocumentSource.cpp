#include "definitions/KDefinitionDocumentSource.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"

#include <limits>
#include <mutex>

namespace
{
    struct LookupHolder
    {
        std::mutex lock;
        KDefinitionDocumentLookup lookup;
    };

    LookupHolder& holder()
    {
        static LookupHolder h;
        return h;
    }
}

namespace KUtility
{
    void KsetDefinitionDocumentLookup (KDefinitionDocumentLookup lookup)
    {
        auto& h = holder();
        const std::lock_guard<std::mutex> guard (h.lock);
        h.lookup = std::move (lookup);
    }

    juce::String KgetDefinitionDocumentText (const char* resourceName)
    {
        if (resourceName == nullptr)
            return {};

        KDefinitionDocumentLookup lookup;
        {
            // Called outside the lock, so that a lookup may itself install another one.
            auto& h = holder();
            const std::lock_guard<std::mutex> guard (h.lock);
            lookup = h.lookup;
        }

        if (! lookup)
            return {};

        const auto bytes = lookup (resourceName);
        if (bytes.data == nullptr)
            return {};

        // The document ends at its zero byte; the size bounds the search in case it has none.
        const auto limit = juce::jmin (bytes.size, (size_t) std::numeric_limits<int>::max());
        size_t length = 0;
        while (length < limit && bytes.data[length] != 0)
            ++length;

        if (juce::CharPointer_UTF8::isValidString (bytes.data, (int) length))
            return juce::String::fromUTF8 (bytes.data, (int) length);

        juce::String text;
        text.preallocateBytes (length * 2);
        for (size_t i = 0; i < length; ++i)
            text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) bytes.data[i]);
        return text;
    }

    int KreadDefinitionFileXMLType (const juce::File& file)
    {
        using namespace KDefinitionXmlNames;

        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
            return 0;

        juce::String parseError;
        const auto root = KDefinitionXml::KparseDocument (file, parseError);
        if (! KDefinitionXml::KhasTagName (root.get(), kTagKelvan))
            return 0;

        const juce::XmlElement* header = nullptr;
        for (auto* child : root->getChildIterator())
        {
            if (KDefinitionXml::KhasTagName (child, kTagKelvanHeader))
            {
                header = child;
                break;
            }
        }

        if (header == nullptr)
            return 0;

        const int type = header->getIntAttribute (kAttributeXmlType);
        const auto application = header->getStringAttribute (kAttributeXmlConsoleApp);

        if (application.isEmpty() || application == "CalConsole" || application == "PembraConsole")
            return type;

        return 99;
    }
}
