/*
 * Writes the opening and closing parts of the console's XML files and reads the header back to
 * tell what kind of document a file holds. Both header readers go through parseEnvelope, which
 * yields a document only together with its header element. The caller of the writers puts its
 * content between KwriteXMLFileHeader and KwriteXMLFileFooter on the same stream.
 */
#include "foundation/KXmlEnvelope.h"

#include "foundation/KEditionLookups.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KTextConversions.h"

namespace
{

    juce::String attributeText (const char* name, const juce::String& value)
    {
        // The value is inserted without escaping, so it must hold no quote, '<' or '&'; the
        // constants and decimal numbers passed here meet that.
        return juce::String (" ") + name + "=\"" + value + "\"";
    }

    // Integer attributes follow the atoi rule of the files' first readers: "12x" is 12,
    // a missing or non-numeric value 0.
    int integerAttribute (const juce::XmlElement& element, const char* name)
    {
        return KUtility::KparseLeadingInteger (element.getStringAttribute (name));
    }

    /** The parsed document when its root is KELVAN with a KELVAN_HEADER child; the header
        points into the returned document. */
    std::unique_ptr<juce::XmlElement> parseEnvelope (const juce::File& file, const juce::XmlElement*& header,
                                                     KOutsideXmlRefusal& refusal)
    {
        header = nullptr;
        refusal = {};

        // A missing file returns before the parser runs, so refusal keeps its default value.
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
            return nullptr;

        auto document = KUtility::KparseOutsideXMLFile (file, refusal);
        if (document == nullptr || ! document->getTagName().equalsIgnoreCase (KXmlNames::kRoot))
            return nullptr;

        header = KUtility::KfindChildElementIgnoringCase (*document, KXmlNames::kHeader);
        // Moving the pointer hands over ownership but leaves the elements where they are, so
        // header stays valid as long as the caller keeps the document.
        return header != nullptr ? std::move (document) : nullptr;
    }
}

namespace KUtility
{
    bool KwriteXMLFileHeader (juce::OutputStream& stream, int documentType)
    {
        using namespace KXmlNames;

        // The last piece has no line end, which is why the caller's content has to start with one.
        const juce::String pieces[] = {
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n",
            juce::String ("<") + kRoot + ">\n",
            juce::String ("  <") + kHeader,
            attributeText (kType, juce::String (documentType)),
            attributeText (kConsoleApp, kThisApplication),
            attributeText (kAppVersion, kThisVersion),
            attributeText (kOemId, juce::String (KgetEditionID())),
            juce::String ("></") + kHeader + ">",
        };

        // Pieces written before a failure stay in the stream, so after false the output is
        // incomplete.
        for (const auto& piece : pieces)
            if (! KwriteStringToStream (stream, piece))
                return false;

        return true;
    }

    bool KwriteXMLFileFooter (juce::OutputStream& stream)
    {
        return KwriteStringToStream (stream, juce::String ("</") + KXmlNames::kRoot + ">");
    }

    int KreadXMLFileHeader (const juce::File& file, juce::String& application, juce::String& version, int& edition,
                            KOutsideXmlRefusal* refusal)
    {
        using namespace KXmlNames;

        const juce::XmlElement* header = nullptr;
        KOutsideXmlRefusal documentRefusal;
        // document has to outlive each use of header below. The refusal is copied out before the
        // null test so that the caller also gets it when reading fails.
        const auto document = parseEnvelope (file, header, documentRefusal);
        if (refusal != nullptr)
            *refusal = documentRefusal;
        if (document == nullptr)
            return K_XML_TYPE_UNREADABLE;

        const int documentType = integerAttribute (*header, kType);
        // The out-parameters are filled before the application is tested, so a foreign file still
        // reports who wrote it.
        application = header->getStringAttribute (kConsoleApp);
        version = header->getStringAttribute (kAppVersion);

        // An edition given by name wins over its number, but only when the name is known.
        const auto oemName = header->getStringAttribute (kOem);
        const int namedEdition = oemName.isNotEmpty() ? KgetEditionIDFromName (oemName) : kUnknownEditionID;
        // An unknown XML_OEM name falls back to the number, and with no XML_OEM_ID either the
        // edition is 0.
        edition = namedEdition != kUnknownEditionID ? namedEdition : integerAttribute (*header, kOemId);

        // A header that names no application is accepted as ours. These comparisons are
        // case-sensitive, unlike those of the element names.
        if (application.isEmpty() || application == kFormerApplication || application == kThisApplication)
            return documentType;

        return K_XML_TYPE_FOREIGN;
    }

    int KreadLuaDriverXMLHeader (const juce::File& file, juce::String& luaVersion)
    {
        const juce::XmlElement* header = nullptr;
        KOutsideXmlRefusal refusal;
        const auto document = parseEnvelope (file, header, refusal);
        if (document == nullptr)
            return K_XML_TYPE_UNREADABLE;

        luaVersion = header->getStringAttribute (KXmlNames::kLuaVersion);
        // A missing XML_TYPE reads as 0, the same value as K_XML_TYPE_UNREADABLE, but luaVersion
        // has been written by then.
        return integerAttribute (*header, KXmlNames::kType);
    }

    const juce::XmlElement* KfindChildElementIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
    {
        // Not XmlElement::getChildByName: its tag test asserts on a match in other letter
        // case, which stored files are allowed to have.
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tagName))
                return child;

        return nullptr;
    }
}
