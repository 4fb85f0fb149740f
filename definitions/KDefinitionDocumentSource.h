#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

/** Where the definition libraries get their compiled-in documents and how they test the
    envelope of a definition user file.

    The libraries ask for a document by its resource name ("KelvanIOConf_xml") through one
    installable lookup, by default the program's resource table; tests install one that
    serves small fixture documents. */

/** The bytes of one compiled-in document. Not owned: they must stay valid until the lookup's
    caller returns. A null pointer means that no resource has the name. */
struct KDefinitionDocumentBytes
{
    const char* data = nullptr;
    size_t size = 0;
};

/** Answers the bytes of the resource of that name; null data when there is none. */
using KDefinitionDocumentLookup = std::function<KDefinitionDocumentBytes (const char* resourceName)>;

namespace KUtility
{
    /** Installs the lookup used by every later compiled-in load; an empty function restores
        the default, the resource table. Message thread, before the libraries load. */
    void KsetDefinitionDocumentLookup (KDefinitionDocumentLookup lookup);

    /** True while the default lookup, the resource table, is installed. */
    bool KisDefaultDefinitionDocumentLookup();

    /** The text of the compiled-in document of that name: its bytes up to the first zero byte
        or its size, whichever comes first; empty when no resource has the name (or the name
        is null). Bytes that are not UTF-8 are taken one character per byte. */
    juce::String KgetDefinitionDocumentText (const char* resourceName);

    /** The XML_TYPE of a definition user file's header (KUtility::KreadXMLFileHeader): 0 for
        an unreadable file, 99 for another application's. Logs nothing. */
    int KreadDefinitionFileXMLType (const juce::File& file);

    /** The root of a Lua driver file: XML type 15 and a KELVAN root; null for any other file.
        Logs nothing. */
    std::unique_ptr<juce::XmlElement> KparseLuaDriverFile (const juce::File& file);

    /** Visits every DEFINITION of a Lua driver file (LIBRARY / DRIVER_DEF / DEFINITION, tags
        in any case) in document order, until the visitor answers false. */
    void KforEachDriverFileDefinition (const juce::XmlElement& root,
                                       const std::function<bool (const juce::XmlElement&)>& visit);
}
