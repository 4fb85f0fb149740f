/*
 * Turns one Lua driver into memory from its XML element and back, on top of the card-based layer
 * that the base class handles first in loading, copying and resetting. Construction fills in the
 * defaults of a user-made driver, and a later load replaces them with what the element holds.
 * Names, descriptions and cache paths come from static functions of the driver library, so a
 * definition works before any library holds it. The signature and the cache flags are derived
 * values: setters do not refresh them, so the matching update method has to run after a change
 * they depend on.
 */
#include "definitions/KLuaDeviceDriverDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "dsp/KDSPXmlNames.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolDescription.h"
#include "dsp/KGenericProtocolParameter.h"
#include "foundation/KClockTexts.h"
#include "foundation/KHashes.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"
#include "foundation/KXmlText.h"

namespace
{
    // The entry points a processor calls in a driver; their names and parameters are fixed.
    const char* const luaDriverScriptTemplate =
        "-- Lua device driver\n"
        "-- The processor calls the functions below. Each one only logs its call through\n"
        "-- KConsoleLog (driver ID, text); replace the bodies with the driver's work.\n"
        "\n"
        "G_driverID = 0\n"
        "G_deviceIP = \"\"\n"
        "G_connectionID = 0\n"
        "\n"
        "-- Called once when the driver starts.\n"
        "-- id: the driver ID; ip: the device's IP address;\n"
        "-- deviceParamTable: the device parameters, by name.\n"
        "function LuaDriverInitialization(id, ip, deviceParamTable)\n"
        "    G_driverID = id\n"
        "    G_deviceIP = ip\n"
        "    -- local port = deviceParamTable[\"Port\"]\n"
        "    KConsoleLog(G_driverID, \"LuaDriverInitialization: \" .. tostring(ip))\n"
        "end\n"
        "\n"
        "-- A client connected to one of the driver's TCP servers.\n"
        "function LuaTCPServerConnectionCreatedCallback(serverId, connectionId)\n"
        "    G_connectionID = connectionId\n"
        "    KConsoleLog(G_driverID, \"LuaTCPServerConnectionCreatedCallback: \" .. tostring(serverId) .. \" \" .. tostring(connectionId))\n"
        "end\n"
        "\n"
        "-- A client of one of the driver's TCP servers disconnected.\n"
        "function LuaTCPServerConnectionClosedCallback(serverId, connectionId)\n"
        "    G_connectionID = 0\n"
        "    KConsoleLog(G_driverID, \"LuaTCPServerConnectionClosedCallback: \" .. tostring(serverId) .. \" \" .. tostring(connectionId))\n"
        "end\n"
        "\n"
        "-- Data arrived on a connection of one of the driver's TCP servers.\n"
        "function LuaTCPServerMessageReceivedCallback(serverId, connectionId, receivedData)\n"
        "    KConsoleLog(G_driverID, \"LuaTCPServerMessageReceivedCallback: \" .. tostring(receivedData))\n"
        "end\n"
        "\n"
        "-- Data arrived on one of the driver's TCP clients.\n"
        "function LuaTCPClientMessageReceivedCallback(clientId, receivedData)\n"
        "    KConsoleLog(G_driverID, \"LuaTCPClientMessageReceivedCallback: \" .. tostring(receivedData))\n"
        "end\n"
        "\n"
        "-- Data arrived on one of the driver's UDP servers.\n"
        "function LuaUDPServerMessageReceivedCallback(serverId, receivedData)\n"
        "    KConsoleLog(G_driverID, \"LuaUDPServerMessageReceivedCallback: \" .. tostring(receivedData))\n"
        "end\n"
        "\n"
        "-- A control of the driver's pages changed.\n"
        "function LuaUIUpdatedCallback(objectName, strData)\n"
        "    KConsoleLog(G_driverID, \"LuaUIUpdatedCallback: \" .. tostring(objectName) .. \" = \" .. tostring(strData))\n"
        "end\n"
        "\n"
        "-- The driver's timer fired.\n"
        "function LuaTimerCallback()\n"
        "    KConsoleLog(G_driverID, \"LuaTimerCallback\")\n"
        "end\n";

    // An author's name must fit a buffer of this many characters, terminator included; a
    // longer one is left out rather than cut.
    constexpr int luaDriverAuthorBufferSize = 255;

    // The comparison is strict because the terminator takes one place of the buffer: a name of 254
    // characters is kept, one of 255 gives an empty author.
    juce::String luaDriverAuthorName()
    {
        const auto name = juce::SystemStats::getLogonName();
        return name.length() < luaDriverAuthorBufferSize ? name : juce::String();
    }

    bool luaDriverWrite (juce::OutputStream& stream, const juce::String& text)
    {
        return KUtility::KwriteStringToStream (stream, text);
    }

    // A count of 0 writes nothing and still reports success, so that the chain of writes in
    // KsaveXMLAttribute goes on to the next attribute instead of stopping as if the stream had
    // failed.
    bool luaDriverWriteCount (juce::OutputStream& stream, const char* name, juce::uint16 count)
    {
        return count == 0 || KDefinitionXml::KwriteAttribute (stream, name, juce::String ((int) count));
    }

    // An empty text counts as success in the same way. The signature does not go through here, so
    // its attribute is written even when it is empty.
    bool luaDriverWriteText (juce::OutputStream& stream, const char* name, const juce::String& text)
    {
        return text.isEmpty() || KDefinitionXml::KwriteAttribute (stream, name, text);
    }
}

KLuaDeviceDriverDefinition::KLuaDeviceDriverDefinition (KDefinitionLibraryManager* definitionSource)
    : Base (definitionSource)
{
    // A virtual call inside a constructor runs this class's own version, so an override in a
    // derived class would not be reached from here.
    KresetDefinition();
}

KLuaDeviceDriverDefinition::~KLuaDeviceDriverDefinition()
{
    KclearParameters();
}

int KLuaDeviceDriverDefinition::KloadXML (const juce::XmlElement* element)
{
    // A base result of 0 means failure; this layer's fields, parameters and cache flags then keep
    // their earlier values. Another result is passed on to the caller unchanged at the end.
    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    const auto text = [element] (const char* name) { return KDefinitionXml::KgetTextAttribute (*element, name); };

    // These fields are assigned without a test, because the same object may be loaded again in
    // place: what the previous element or the constructor's defaults left there must not survive.
    signature = text (KDefinitionXmlNames::kAttributeSignature);
    version = text (KDefinitionXmlNames::kAttributeVersion);
    script = text (KDefinitionXmlNames::kAttributeLuaScript);
    custom = KDefinitionXml::KgetFlagAttribute (*element, KDefinitionXmlNames::kAttributeCustom);
    author = text (KDefinitionXmlNames::kAttributeAuthor);
    creationDate = text (KDefinitionXmlNames::kAttributeCreationDate);
    modificationDate = text (KDefinitionXmlNames::kAttributeModificationDate);

    // The official list may leave the address out; the one known stays.
    const auto address = text (KDefinitionXmlNames::kAttributeDownloadURL);
    // KsaveXMLAttribute does not write this field, so loading a driver file again into a held
    // definition would otherwise lose the address that an earlier element supplied.
    if (address.isNotEmpty())
        downloadURL = address;

    numIn = KDefinitionXml::KgetUInt16Attribute (*element, KDefinitionXmlNames::kAttributeNumIn);
    numOut = KDefinitionXml::KgetUInt16Attribute (*element, KDefinitionXmlNames::kAttributeNumOut);
    numNetIn = KDefinitionXml::KgetUInt16Attribute (*element, KDefinitionXmlNames::kAttributeNumNetIn);
    numNetOut = KDefinitionXml::KgetUInt16Attribute (*element, KDefinitionXmlNames::kAttributeNumNetOut);

    // Without this, a second load into the same object would append: a driver with three
    // parameters would end up with six.
    KclearParameters();
    for (const auto* child : element->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KDSPXml::kDeviceParameter))
            continue;

        auto entry = std::make_unique<KGenericProtocolParameter>();
        // An entry that is refused is freed with its unique_ptr at the end of the pass. Accepted
        // entries keep the order of the file and are not renumbered here, unlike in
        // KremoveParameter.
        if (entry->KloadXML (*child) >= 0)
            parameters.push_back (std::move (entry));
    }

    // This comes last because it looks up the cache file by the ID and compares its version with
    // the one loaded above. Run earlier, it would judge the old ID or version.
    KupdateCacheState();
    return result;
}

bool KLuaDeviceDriverDefinition::KsaveXMLAttribute (juce::OutputStream& stream) const
{
    // The writes are chained with ||, so the first failure skips the rest and returns false,
    // leaving an unfinished element in the stream. The order matters too: the start tag is opened
    // here and stays open for the attributes of the base and of this class.
    if (! luaDriverWrite (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                  + KDefinitionXmlNames::kTagDefinition)
        || ! Base::KsaveXMLAttribute (stream)
        // The signature is read back from files like every other text, so it is escaped too.
        || ! KDefinitionXml::KwriteAttribute (stream, KDefinitionXmlNames::kAttributeSignature, signature)
        || ! luaDriverWriteCount (stream, KDefinitionXmlNames::kAttributeNumIn, numIn)
        || ! luaDriverWriteCount (stream, KDefinitionXmlNames::kAttributeNumOut, numOut)
        || ! luaDriverWriteCount (stream, KDefinitionXmlNames::kAttributeNumNetIn, numNetIn)
        || ! luaDriverWriteCount (stream, KDefinitionXmlNames::kAttributeNumNetOut, numNetOut)
        || ! luaDriverWriteText (stream, KDefinitionXmlNames::kAttributeVersion, version)
        || ! luaDriverWriteText (stream, KDefinitionXmlNames::kAttributeAuthor, author)
        || ! luaDriverWriteText (stream, KDefinitionXmlNames::kAttributeCreationDate, creationDate)
        || ! luaDriverWriteText (stream, KDefinitionXmlNames::kAttributeModificationDate, modificationDate)
        || (custom && ! KDefinitionXml::KwriteAttribute (stream, KDefinitionXmlNames::kAttributeCustom, KDefinitionXmlNames::kFlagTrue)))
        return false;

    // The script starts on a line of its own, so that a driver file stays readable.
    if (script.isNotEmpty()
        && (! luaDriverWrite (stream, KXmlText::kSpace)
            || ! luaDriverWrite (stream, KXmlText::kNewline)
            || ! luaDriverWrite (stream, juce::String (KDefinitionXmlNames::kAttributeLuaScript) + KXmlText::kEquals
                                         + KXmlText::kQuote)
            || ! luaDriverWrite (stream, KUtility::KescapeXMLText (script))
            || ! luaDriverWrite (stream, KXmlText::kQuote)))
        return false;

    // This ends the start tag. A new attribute has to be written before this point, a new child
    // element after it.
    if (! luaDriverWrite (stream, juce::String (KXmlText::kNewline) + KXmlText::kClose))
        return false;

    for (const auto& entry : parameters)
        if (! entry->KwriteXML (stream, KDSPXml::kDeviceParameter))
            return false;

    return luaDriverWrite (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd
                                   + KDefinitionXmlNames::kTagDefinition + KXmlText::kClose);
}

void KLuaDeviceDriverDefinition::KcopyDefinition (KObjectDefinition* target) const
{
    Base::KcopyDefinition (target);

    // A target of another kind, or null, has no Lua layer to fill. Copying onto itself must stop
    // here as well, because clearing the target's parameters below would empty the very list being
    // copied.
    auto* other = dynamic_cast<KLuaDeviceDriverDefinition*> (target);
    if (other == nullptr || other == this)
        return;

    other->script = script;
    other->custom = custom;
    other->KclearParameters();
    for (const auto& entry : parameters)
    {
        // Parameters are owned one by one through unique_ptr, so the target gets new objects;
        // editing or deleting them there leaves this definition untouched.
        auto copy = std::make_unique<KGenericProtocolParameter>();
        entry->KcopyTo (copy.get());
        other->parameters.push_back (std::move (copy));
    }
}

void KLuaDeviceDriverDefinition::KresetDefinition()
{
    Base::KresetDefinition();

    // These follow the base reset so that it cannot overwrite them. The library only proposes a
    // free text and does not reserve it: two definitions created before either is added to the
    // library get the same name and description.
    KsetName (KLuaDeviceDriverDefinitionLibrary::KgetUniqueDriverName ("NewDriver"));
    KsetDescription (KLuaDeviceDriverDefinitionLibrary::KgetUniqueDriverDescription ("Custom Lua Driver"));

    script = KgetScriptTemplate();
    version = "1.0.0";
    author = luaDriverAuthorName();
    creationDate = KUtility::KgetCurrentDateTimeText();
    // The clock is read once and the text reused, so a new driver's two dates are equal even if
    // the time moves on in between.
    modificationDate = creationDate;
    custom = true;
    KclearParameters();
}

// Name, version and script do not enter the text, so a driver keeps its signature while these are
// edited, whereas a new description, manufacturer or author changes it at the next call. Only the
// field is updated; the library's map learns of it through KregisterSignature or when the
// definition is added.
const juce::String& KLuaDeviceDriverDefinition::KupdateSignature()
{
    const auto text = KgetDescription() + KgetManufacturer() + author + creationDate;
    // The length is the byte count of the UTF-8 text without its terminator. A character count
    // would cut the input short: "é" is one character but two bytes.
    signature = KUtility::KgetMD5Text (text.toRawUTF8(), (juce::uint32) text.getNumBytesAsUTF8());
    return signature;
}

void KLuaDeviceDriverDefinition::KupdateCacheState()
{
    // Both flags are lowered first, so each early return below leaves a consistent "not cached"
    // state, and the version flag is never set without the cached flag.
    cached = false;
    cachedVersionDifferent = false;

    const auto path = KLuaDeviceDriverDefinitionLibrary::KgetDriverCacheFilePath (KgetID());
    if (path.isEmpty())
        return;

    juce::String luaVersion;
    if (KUtility::KreadLuaDriverXMLHeader (juce::File (path), luaVersion) != K_XML_TYPE_LUA_DRIVER)
        return;

    cached = true;
    // The versions are compared as text, with no notion of newer or older: "1.0" and "1.0.0"
    // differ. With "1.0.1" in the file and "1.0.0" here, both flags end up true.
    cachedVersionDifferent = luaVersion != version;
}

// Deletes the parameter objects too, so pointers obtained from KgetParameter or KaddParameter must
// not be used afterwards.
void KLuaDeviceDriverDefinition::KclearParameters()
{
    parameters.clear();
}

KGenericProtocolParameter* KLuaDeviceDriverDefinition::KgetParameter (int index) const noexcept
{
    return index >= 0 && index < KgetParameterCount() ? parameters[(size_t) index].get() : nullptr;
}

// The returned pointer stays valid when more parameters are added, since the vector then moves
// only its unique_ptrs and not the objects. It ends with the removal of that entry, a clear or a
// new load.
KGenericProtocolParameter* KLuaDeviceDriverDefinition::KaddParameter (int& newIndex)
{
    // The count is taken before the append, so it is the index the new entry will have: with two
    // parameters present, the new one gets index and ID 2.
    newIndex = KgetParameterCount();

    auto entry = std::make_unique<KGenericProtocolParameter>();
    entry->KsetID (newIndex);
    entry->KsetDataType (K_GENERIC_DATA_STRING);
    entry->KsetName ("New Parameter");
    entry->KsetDefault ("Default");
    parameters.push_back (std::move (entry));
    return parameters.back().get();
}

bool KLuaDeviceDriverDefinition::KremoveParameter (int index)
{
    if (index < 0 || index >= KgetParameterCount())
        return false;

    parameters.erase (parameters.begin() + index);
    // The count has already dropped, so the loop covers just the entries that moved down. Removing
    // index 1 of IDs 0 to 3 turns the old 2 and 3 into 1 and 2; removing the last entry renumbers
    // nothing.
    for (int i = index; i < KgetParameterCount(); ++i)
        parameters[(size_t) i]->KsetID (i);
    return true;
}

void KLuaDeviceDriverDefinition::KfillDefaultParameterID (KDeviceGenericParameterID* id) const
{
    if (id == nullptr)
        return;

    // The defaults are appended to what the identifier holds, so old data has to go first or the
    // values would pile up behind it.
    id->KclearData();
    KGenericProtocolDescription::KappendDefaultValues (*id, parameters);
}

const juce::String& KLuaDeviceDriverDefinition::KgetScriptTemplate()
{
    // Built once at the first call and kept until the process ends, so the returned reference
    // stays good. This juce::String constructor expects plain ASCII, which the template text
    // therefore has to remain.
    static const juce::String text (luaDriverScriptTemplate);
    return text;
}
