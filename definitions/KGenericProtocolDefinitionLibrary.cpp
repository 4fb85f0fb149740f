/*
 * Keeps the protocol records together with a registry of their names and writes them as XML in two
 * ways. Adding, removing and clearing act on the base's records and on the registry in the same
 * call. Saving the user file picks out the custom protocols and gives a content callback to the
 * shared envelope writer. Exporting works on a stream of the caller, who must call the header,
 * then one protocol at a time, then the footer to get a complete document. Both ways use the same
 * two writers for the LIBRARY tags.
 */
#include "definitions/KGenericProtocolDefinitionLibrary.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "foundation/KLogger.h"
#include "foundation/KAppFolders.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "foundation/KXmlEnvelope.h"

namespace
{
    constexpr const char* genericProtocolUserFolder = "ConfigXML";

    // The user file; none without an application data folder to put it in.
    juce::File genericProtocolUserFile()
    {
        return KUtility::KgetAppDataFile (juce::String (genericProtocolUserFolder) + "/"
                                          + KGenericProtocolDefinitionLibrary::kCustomProtocolFileName);
    }

    void genericProtocolLogError (const char* text)
    {
        KUtility::KwriteLog (K_LOG_ERROR, text);
    }
}

KGenericProtocolDefinitionLibrary::KGenericProtocolDefinitionLibrary() = default;

KGenericProtocolDefinitionLibrary::~KGenericProtocolDefinitionLibrary() = default;

bool KGenericProtocolDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    // The unique_ptr hands the new record over to the standard load, so there is nothing to free
    // here, whether or not the load succeeds.
    return kloadStandardDefinition (std::make_unique<KGenericProtocolDefinition>(), element, "KGenericProtocolDefinitionLibrary");
}

void KGenericProtocolDefinitionLibrary::kclearDefinitions()
{
    Base::kclearDefinitions();
    // A name left behind would still count as taken although no protocol bears it any more.
    nameRegistry.KclearNames();
}

void KGenericProtocolDefinitionLibrary::kaddDefinition (KObjectDefinition* definition)
{
    // The base has to go first, because the test below asks whether it took the record. The test
    // compares pointers: if another protocol already holds the ID, the lookup returns that one and
    // the registry stays untouched.
    Base::kaddDefinition (definition);

    // A definition refused for its ID is not in the library, so its name is not taken.
    if (definition != nullptr && KgetDefinition (definition->KgetID()) == definition)
        nameRegistry.KaddName (definition->KgetName());
}

void KGenericProtocolDefinitionLibrary::kremoveDefinition (KObjectDefinition* definition)
{
    // The name is read while the record is still in the library, so that nothing here touches the
    // record after the base has removed it.
    if (definition != nullptr)
        nameRegistry.KremoveName (definition->KgetName());

    Base::kremoveDefinition (definition);
}

juce::String KGenericProtocolDefinitionLibrary::KgetUniqueName (const juce::String& name) const
{
    return nameRegistry.KgetUniqueName (name);
}

bool KGenericProtocolDefinitionLibrary::KhasName (const juce::String& name) const
{
    return nameRegistry.KhasName (name);
}

bool KGenericProtocolDefinitionLibrary::kwriteLibraryStart (juce::OutputStream& stream) const
{
    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                   + KDefinitionXmlNames::kTagLibrary + KXmlText::kClose
                                                   + KXmlText::kNewline);
}

bool KGenericProtocolDefinitionLibrary::kwriteLibraryEnd (juce::OutputStream& stream) const
{
    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd
                                                   + KDefinitionXmlNames::kTagLibrary + KXmlText::kClose
                                                   + KXmlText::kNewline);
}

bool KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML()
{
    const auto target = genericProtocolUserFile();
    // A default File stands for a missing application data folder. Returning here comes before
    // anything is created on disk.
    if (target == juce::File())
    {
        genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error creating temp file");
        return false;
    }

    // The protocols' folder is the console's own and is made on the first save; a save never
    // makes folders by itself.
    target.getParentDirectory().createDirectory();

    // The content writer notes which of its steps failed, so that the log names it.
    const char* contentFailure = nullptr;
    // The callback writes what lies between the file's header and footer. It holds contentFailure
    // by reference, so it must run before this function returns; the switch below reads the result
    // afterwards.
    const auto writeContent = [this, &contentFailure] (juce::OutputStream& stream)
    {
        if (! kwriteLibraryStart (stream))
        {
            // Only string literals are assigned, so the pointer stays valid after the callback has
            // returned.
            contentFailure = "KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error writing header";
            return false;
        }

        for (const int id : KgetDefinitionIDList())
        {
            // The cast gives null for a missing record as well as for one of another class, and
            // both are skipped like the protocols that are not custom. Without any custom protocol
            // the LIBRARY element is still written, just empty, so removing the last one also
            // empties the file.
            const auto* protocol = dynamic_cast<const KGenericProtocolDefinition*> (KgetDefinition (id));
            if (protocol == nullptr || ! protocol->KisCustom())
                continue;

            if (! protocol->KsaveXMLAttribute (stream))
            {
                contentFailure = "KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error writing protocol XML";
                return false;
            }
        }

        if (! kwriteLibraryEnd (stream))
        {
            contentFailure = "KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error writing end tag";
            return false;
        }
        return true;
    };

    // Only K_SAVE_OK leads to true. There is no default case, so a compiler that checks enum
    // switches can point out a result added later; until it is handled, such a result ends in the
    // last message below.
    switch (KUtility::KsaveEnvelopedXMLFile (target, kCustomProtocolFileName, K_XML_TYPE_SYSTEM, writeContent))
    {
        case K_SAVE_OK:
            return true;
        case K_SAVE_TEMPORARY_FILE_FAILED:
            genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error creating temp file");
            return false;
        case K_SAVE_HEADER_FAILED:
            genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error writing header");
            return false;
        case K_SAVE_CONTENT_FAILED:
            // The fallback text serves a content failure that the callback did not record itself,
            // when contentFailure is still null.
            genericProtocolLogError (contentFailure != nullptr ? contentFailure
                                                               : "KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error writing protocol XML");
            return false;
        case K_SAVE_FOOTER_FAILED:
            genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error writing footer");
            return false;
        // These failures share one message, which is logged after the switch.
        case K_SAVE_FLUSH_FAILED:
        case K_SAVE_MOVE_FAILED:
        case K_SAVE_BACKUP_FAILED:
        case K_SAVE_BACKUPS_NOT_MOVED:
            break;
    }

    genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error copying temp file");
    return false;
}

bool KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLHeader (juce::OutputStream* stream)
{
    if (stream == nullptr)
        return false;

    // The start tag is not attempted once the file header has failed, and both failures give the
    // same log line.
    if (! KUtility::KwriteXMLFileHeader (*stream, K_XML_TYPE_SYSTEM) || ! kwriteLibraryStart (*stream))
    {
        genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLHeader: Error writing header");
        return false;
    }
    return true;
}

bool KGenericProtocolDefinitionLibrary::KexportGenericProtocolXML (juce::OutputStream* stream, int protocolID)
{
    // One null test covers an unknown ID and a record of another class, since the cast gives null
    // for both.
    const auto* protocol = dynamic_cast<const KGenericProtocolDefinition*> (KgetDefinition (protocolID));
    if (stream == nullptr || protocol == nullptr)
        return false;

    // Whatever was written before a failure stays in the caller's stream, so false here means that
    // the output is incomplete.
    if (! protocol->KsaveXMLAttribute (*stream))
    {
        genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXML: Error writing protocol XML");
        return false;
    }
    return true;
}

bool KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLFooter (juce::OutputStream* stream)
{
    // The stream stays the caller's also on failure: deleting it here would leave the caller
    // a dangling pointer that it deletes again.
    if (stream == nullptr)
        return false;

    // This reverses the order of the header call: the LIBRARY element has to be closed before the
    // footer ends the document.
    if (! kwriteLibraryEnd (*stream))
    {
        genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLFooter: Error writing end tag");
        return false;
    }

    if (! KUtility::KwriteXMLFileFooter (*stream))
    {
        genericProtocolLogError ("KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLFooter: Error writing footer");
        return false;
    }
    return true;
}
