/*
 * Serves compiled-in definition documents as text through one replaceable lookup, and reads Lua
 * driver files. The lookup is shared by the whole process behind a mutex, and each text request
 * works on its own copy of it. Driver files are checked by header first, then parsed, and their
 * definitions handed one by one to a visitor.
 */
#include "definitions/KDefinitionDocumentSource.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KResources.h"
#include "foundation/KXmlEnvelope.h"

#include <limits>
#include <mutex>

namespace
{
    struct LookupHolder
    {
        std::mutex lock;
        KDefinitionDocumentLookup lookup;
    };

    // The program's own resource table, until something else is installed.
    KDefinitionDocumentBytes lookUpResourceTable (const char* resourceName)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (resourceName, size);
        // A negative size is clamped to 0 first, since converting it to size_t would give a huge
        // length.
        return { data, data != nullptr ? (size_t) juce::jmax (0, size) : 0 };
    }

    // A function-local static is built on first use, so the lookup is ready even for a caller that
    // runs during static initialisation.
    LookupHolder& holder()
    {
        static LookupHolder h { {}, lookUpResourceTable };
        return h;
    }
}

namespace KUtility
{
    void KsetDefinitionDocumentLookup (KDefinitionDocumentLookup lookup)
    {
        auto& h = holder();
        const std::lock_guard<std::mutex> guard (h.lock);
        h.lookup = lookup ? std::move (lookup) : KDefinitionDocumentLookup (lookUpResourceTable);
    }

    bool KisDefaultDefinitionDocumentLookup()
    {
        auto& h = holder();
        const std::lock_guard<std::mutex> guard (h.lock);
        // target() answers null unless the stored callable is exactly a plain function pointer of
        // this type, so an installed lambda counts as not the default. The address comparison then
        // rules out other plain functions.
        const auto* target = h.lookup.target<KDefinitionDocumentBytes (*) (const char*)>();
        return target != nullptr && *target == &lookUpResourceTable;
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

        // The local copy keeps the callable alive even if another one is installed during this
        // call.
        const auto bytes = lookup (resourceName);
        if (bytes.data == nullptr)
            return {};

        // The document ends at its zero byte; the size bounds the search in case it has none.
        const auto limit = juce::jmin (bytes.size, (size_t) std::numeric_limits<int>::max());
        size_t length = 0;
        while (length < limit && bytes.data[length] != 0)
            ++length;

        // The choice covers the whole document: one invalid sequence makes every byte go through
        // the loop below, including sequences that were valid.
        if (juce::CharPointer_UTF8::isValidString (bytes.data, (int) length))
            return juce::String::fromUTF8 (bytes.data, (int) length);

        juce::String text;
        text.preallocateBytes (length * 2);
        // The cast through uint8 keeps bytes from 0x80 upwards positive where char is signed: 0xE9
        // becomes character U+00E9. Such a character takes two bytes in UTF-8, hence the doubled
        // preallocation.
        for (size_t i = 0; i < length; ++i)
            text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) bytes.data[i]);
        return text;
    }

    int KreadDefinitionFileXMLType (const juce::File& file)
    {
        juce::String application, version;
        int edition = 0;
        return KreadXMLFileHeader (file, application, version, edition);
    }

    std::unique_ptr<juce::XmlElement> KparseLuaDriverFile (const juce::File& file)
    {
        if (KreadDefinitionFileXMLType (file) != K_XML_TYPE_LUA_DRIVER)
            return nullptr;

        // The header check parsed the file; one changed since then is refused the same way.
        juce::String parseError;
        auto root = KDefinitionXml::KparseDocument (file, parseError);
        return KDefinitionXml::KhasTagName (root.get(), KDefinitionXmlNames::kTagKelvan) ? std::move (root) : nullptr;
    }

    // A false answer from the visitor ends the whole walk, not just the current driver; children
    // with other tags are skipped at each level.
    void KforEachDriverFileDefinition (const juce::XmlElement& root,
                                       const std::function<bool (const juce::XmlElement&)>& visit)
    {
        for (auto* library : root.getChildIterator())
        {
            if (! KDefinitionXml::KhasTagName (library, KDefinitionXmlNames::kTagLibrary))
                continue;

            for (auto* driver : library->getChildIterator())
            {
                if (! KDefinitionXml::KhasTagName (driver, KDefinitionXmlNames::kTagDriverDefinition))
                    continue;

                for (auto* element : driver->getChildIterator())
                    if (KDefinitionXml::KhasTagName (element, KDefinitionXmlNames::kTagDefinition) && ! visit (*element))
                        return;
            }
        }
    }
}
