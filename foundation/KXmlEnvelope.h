#pragma once

#include "foundation/KXmlNames.h"

#include <juce_core/juce_core.h>

struct KOutsideXmlRefusal;

/** The outer form of every XML file the console writes itself:

        <?xml version="1.0" encoding="utf-8" ?>LF
        <KELVAN>LF
          <KELVAN_HEADER XML_TYPE=".." XML_CONSOLE_APP=".." XML_APP_VERSION=".." XML_OEM_ID=".."></KELVAN_HEADER>
        ...content written by the caller, starting with LF...
        </KELVAN>

    and the test of that header before a file is loaded. No state; any thread. */
namespace KUtility
{
    /** Writes the declaration, the root start tag and the header line with the document kind,
        "PembraConsole", "4.6.6" and the edition number, as eight writes. Returns false at the
        first write that fails; nothing after it is written. Logs nothing. */
    bool KwriteXMLFileHeader (juce::OutputStream& stream, int documentType);

    /** Writes "</KELVAN>" without a line end; the result of that write. */
    bool KwriteXMLFileFooter (juce::OutputStream& stream);

    /** Reads the header of an enveloped file. Returns its XML_TYPE (a KXmlDocumentType),
        K_XML_TYPE_UNREADABLE (0) when the file is missing, not XML, not enveloped or has no
        XML_TYPE, and K_XML_TYPE_FOREIGN (99) when another application wrote it. The three
        out-parameters are written whenever the header element was found, else left alone;
        the edition comes from XML_OEM when that names a known edition, else XML_OEM_ID.
        refusal, when given, gets why the file was refused as a document; its kind is none
        when the file read as one (enveloped or not). */
    int KreadXMLFileHeader (const juce::File& file, juce::String& application, juce::String& version,
                            int& edition, KOutsideXmlRefusal* refusal = nullptr);

    /** Reads the header of a Lua driver file: its XML_TYPE (0 as above) and, whenever the
        header element was found, XML_LUA_VERSION into luaVersion. The application is not
        tested. */
    int KreadLuaDriverXMLHeader (const juce::File& file, juce::String& luaVersion);

    /** The first child element whose name equals tagName without regard to case, or null.
        The result points into parent. */
    const juce::XmlElement* KfindChildElementIgnoringCase (const juce::XmlElement& parent,
                                                           const juce::String& tagName);
}
