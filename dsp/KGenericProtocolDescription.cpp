/*
 * Reads a protocol description from its XML element, writes it back, copies it and turns its
 * parameter defaults into typed data segments. Loading runs in dependency order: settings,
 * parameter entries, lookup tables, messages, then the process list and out-message references,
 * which are found by message ID in the map just filled. Copying repeats those lookups against the
 * destination, so its references lead to its own messages and string tables. Writing emits the
 * attributes before the start tag is closed and the children after it. The helpers in the unnamed
 * namespace serve the loading, copying, writing and default-value steps.
 */
#include "dsp/KGenericProtocolDescription.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericXmlNames.h"

namespace
{
    // Longer texts are not read at all: they hold more bytes than a frame delimiter needs.
    constexpr int descriptionMaxByteSequenceText = 30;

    bool descriptionWriteNumber (juce::OutputStream& stream, const char* name, int value)
    {
        return KDefinitionXml::KwriteAttribute (stream, name, juce::String (value));
    }

    // A false flag writes nothing and counts as success, so callers can chain the call with their
    // other writes. Saving therefore relies on an absent flag being read back as false.
    bool descriptionWriteFlag (juce::OutputStream& stream, const char* name, bool flag)
    {
        return ! flag || KDefinitionXml::KwriteAttribute (stream, name, KXmlText::kTrueWord);
    }

    // Appends to the list without emptying it. An entry whose own KloadXML answers a negative
    // number is dropped without a log line, and the entries after it are still read.
    void descriptionReadParameters (const juce::XmlElement& element, const char* tagName,
                                    std::vector<std::unique_ptr<KGenericProtocolParameter>>& list)
    {
        for (const auto* child : element.getChildIterator())
        {
            if (! KDefinitionXml::KhasTagName (child, tagName))
                continue;
            auto entry = std::make_unique<KGenericProtocolParameter>();
            if (entry->KloadXML (*child) >= 0)
                list.push_back (std::move (entry));
        }
    }

    // Makes new entries, so that source and target each own theirs. The target is not emptied
    // here; KcopyTo has cleared it beforehand.
    void descriptionCopyParameters (const std::vector<std::unique_ptr<KGenericProtocolParameter>>& source,
                                    std::vector<std::unique_ptr<KGenericProtocolParameter>>& target)
    {
        for (const auto& entry : source)
        {
            auto copy = std::make_unique<KGenericProtocolParameter>();
            entry->KcopyTo (copy.get());
            target.push_back (std::move (copy));
        }
    }

    /** Reads every child of the tag into a new table of its map; a negative or repeated table
        ID is logged and the table dropped. */
    template <typename Table>
    void descriptionReadTables (const juce::XmlElement& element, const char* tagName,
                                KGenericIDMap<std::unique_ptr<Table>>& tables, const char* duplicateLine)
    {
        for (const auto* child : element.getChildIterator())
        {
            if (! KDefinitionXml::KhasTagName (child, tagName))
                continue;

            auto table = std::make_unique<Table>();
            table->KloadXML (*child);
            // The ID is only known after the table has read its element. ID 0 is accepted here,
            // unlike for messages, and of two tables with the same ID the first in the file stays.
            const int id = table->KgetTableID();
            if (id < 0 || tables.Kcontains (id))
                KUtility::KwriteLogText (K_LOG_ERROR, duplicateLine + juce::String (id));
            else
                tables.Kadd (id, std::move (table));
        }
    }

    // Each copy is filed under the key of the source map. As in the other copying visits, the
    // callback answers true so that the visit covers every table.
    template <typename Table>
    void descriptionCopyTables (const KGenericIDMap<std::unique_ptr<Table>>& source, KGenericIDMap<std::unique_ptr<Table>>& target)
    {
        source.KvisitInOrder ([&target] (int id, const std::unique_ptr<Table>& table)
        {
            auto copy = std::make_unique<Table>();
            table->KcopyTo (copy.get());
            target.Kadd (id, std::move (copy));
            return true;
        });
    }

    // The result of each table's KsaveXML is the callback's result, so a failed write ends up as
    // the result of the whole visit.
    template <typename Table>
    bool descriptionWriteTables (juce::OutputStream& stream, const KGenericIDMap<std::unique_ptr<Table>>& tables)
    {
        return tables.KvisitInOrder ([&stream] (int, const std::unique_ptr<Table>& table) { return table->KsaveXML (stream); });
    }

    /** One segment per entry of a known type, its default text read by that type. Target is a
        generic identifier (whose appends fill its key data) or a device data list. */
    template <typename Target, typename AppendText>
    void descriptionAppendDefaults (Target& target, const std::vector<std::unique_ptr<KGenericProtocolParameter>>& entries,
                                    AppendText appendText)
    {
        for (const auto& entry : entries)
        {
            // A reference into the entry, used by the integer lambda too; both stay valid because
            // the entry is not changed during the loop.
            const auto& text = entry->KgetDefault();
            // Integer defaults are read whole and cut to the segment's width.
            const auto integer = [&text] { return KUtility::KparseLeadingInteger64 (text); };

            switch (entry->KgetDataType())
            {
                case K_GENERIC_DATA_BINARY:
                {
                    // An empty default still gives the field one byte.
                    const auto bytes = text.isEmpty() ? std::vector<juce::uint8> { 0 } : KDefinitionXml::KsplitHexByteList (text);
                    target.KaddBinaryData (bytes.data(), (juce::uint32) bytes.size());
                    break;
                }
                // The cast keeps the low bits: a default of 300 for an 8-bit unsigned field
                // becomes 300 - 256 = 44.
                case K_GENERIC_DATA_UINT8:   target.KaddUInt8 ((juce::uint8) integer()); break;
                case K_GENERIC_DATA_UINT16:  target.KaddUInt16 ((juce::uint16) integer()); break;
                case K_GENERIC_DATA_UINT32:  target.KaddUInt32 ((juce::uint32) integer()); break;
                case K_GENERIC_DATA_UINT64:  target.KaddUInt64 (integer()); break;
                // Signed types are first cut to the unsigned type of their width and then
                // reinterpreted: 200 in an 8-bit signed field is stored as 200 - 256 = -56.
                case K_GENERIC_DATA_INT8:    target.KaddInt8 ((juce::int8) (juce::uint8) integer()); break;
                case K_GENERIC_DATA_INT16:   target.KaddInt16 ((juce::int16) (juce::uint16) integer()); break;
                case K_GENERIC_DATA_INT32:   target.KaddInt32 ((juce::int32) (juce::uint32) integer()); break;
                case K_GENERIC_DATA_INT64:   target.KaddInt64 ((juce::int64) integer()); break;
                // JUCE reads the number at the start of the text, with a point as decimal
                // separator whatever the locale; text without a number gives 0.
                case K_GENERIC_DATA_DOUBLE:  target.KaddDouble (text.getDoubleValue()); break;
                // Only the number 1 counts as true. The whole integer is compared before any cut
                // to a byte, so 2 and 257 both give false.
                case K_GENERIC_DATA_BOOLEAN: target.KaddBoolean (integer() == 1); break;
                // The two kinds of target name their text appender differently, so the caller
                // passes in the call to make.
                case K_GENERIC_DATA_STRING:  appendText (text); break;
                case K_GENERIC_DATA_FLOAT:   target.KaddFloat ((float) text.getDoubleValue()); break;
                // No segment is added for an unknown type, so the segments after it have lower
                // indexes than their entries in the list.
                default:                     break;
            }
        }
    }
}

// Clearing here fixes the order of deletion. The member destructors alone would run in reverse
// order of declaration and delete stringTables before the messages whose fields use those tables.
KGenericProtocolDescription::~KGenericProtocolDescription()
{
    KclearDescription();
}

void KGenericProtocolDescription::KloadXML (const juce::XmlElement& element)
{
    // An absent number reads as 0 and every setting is assigned, so the member defaults do not
    // survive loading: an element without a frame type gives 0, not kDefaultFrameType, and one
    // without a length start gives 0, not -1.
    const auto number = [&element] (const char* name) { return KDefinitionXml::KgetClampedIntegerAttribute (element, name, 0); };
    const auto flag = [&element] (const char* name) { return KDefinitionXml::KgetFlagAttribute (element, name); };

    remotePort = number (KDSPXml::kRemotePort);
    localUDPPort = number (KDSPXml::kLocalUDPPort);
    udpServerPort = number (KDSPXml::kUDPServerPort);
    transport = number (KDSPXml::kTransport);
    udpServerNeeded = flag (KDSPXml::kNeedUDPServer);
    tcpKeep = flag (KDSPXml::kTCPKeep);
    frameType = number (KDSPXml::kFrameType);
    specialHandling = flag (KDSPXml::kSpecialHandling);

    // A bad byte spoils only its own sequence; stopping here would drop every list, table and
    // message of the protocol, and saving the file again would lose them for good.
    kreadByteSequence (element, KDSPXml::kStartBytes, startBytes);
    kreadByteSequence (element, KDSPXml::kStopBytes, stopBytes);

    fixedLength = number (KDSPXml::kFixedLength);
    lengthSize = number (KDSPXml::kLengthSize);
    lengthStart = number (KDSPXml::kLengthStart);

    // The five kinds of children are read in separate passes over the element, so their order in
    // the file does not matter to the lookups between them.
    descriptionReadParameters (element, KDSPXml::kKeyParameter, keyParameters);
    descriptionReadParameters (element, KDSPXml::kDeviceParameter, deviceParameters);

    // Tables first, so that fields find their string tables wherever those stand.
    descriptionReadTables (element, KGenericXml::kValueTable, valueTables,
                           "KGenericProtocolDescription->KloadXML: Duplicate value lookup table ID :");
    descriptionReadTables (element, KGenericXml::kStringTable, stringTables,
                           "KGenericProtocolDescription->KloadXML: Duplicate string lookup table ID :");

    for (const auto* child : element.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KGenericXml::kMessage))
            continue;

        auto message = std::make_unique<KGenericMessageDescription>();
        const int id = message->KloadXML (*child);
        // Message IDs start at 1, so 0 is refused along with negative numbers. Of two messages
        // with the same ID the first stays; the later one is deleted when the loop moves on.
        if (id < 1 || messages.Kcontains (id))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericProtocolDescription->KloadXML: Duplicate message ID :" + juce::String (id));
            continue;
        }
        message->KresolveStringLookupTables (stringTables);
        messages.Kadd (id, std::move (message));
    }

    // Keeps the order of the attribute and leaves out IDs without a message: with messages 2 and 5
    // loaded, the list 5 9 2 gives message 5, then message 2. It has to follow the message loop,
    // as kfindMessage searches the map filled there.
    for (auto id : KDefinitionXml::KsplitIntegerList (KDefinitionXml::KgetTextAttribute (element, KDSPXml::kProcessMessageIDList)))
        if (const auto* message = kfindMessage (id))
            processList.push_back (message);

    kreadOutMessages (element, KDSPXml::kTCPStartMessage, tcpStartMessages);
    kreadOutMessages (element, KDSPXml::kTCPPeriodicMessage, tcpPeriodicMessages);
    kreadOutMessages (element, KDSPXml::kUDPPeriodicMessage, udpPeriodicMessages);
}

// All attributes must be written before kClose ends the start tag; whatever follows it is element
// content. Each write is checked, and after a failure nothing more is written.
bool KGenericProtocolDescription::KwriteXML (juce::OutputStream& stream) const
{
    if (! descriptionWriteNumber (stream, KDSPXml::kRemotePort, remotePort)
        || ! descriptionWriteNumber (stream, KDSPXml::kTransport, transport))
        return false;

    // Only the settings of the chosen transport are saved. Every value other than kTransportTCP
    // takes the branch with the UDP settings.
    if (transport == kTransportTCP)
    {
        if (! descriptionWriteFlag (stream, KDSPXml::kTCPKeep, tcpKeep))
            return false;
    }
    else if (! descriptionWriteNumber (stream, KDSPXml::kLocalUDPPort, localUDPPort)
             || ! descriptionWriteNumber (stream, KDSPXml::kUDPServerPort, udpServerPort)
             || ! descriptionWriteFlag (stream, KDSPXml::kNeedUDPServer, udpServerNeeded))
    {
        return false;
    }

    // Written whatever its value, because an absent frame type would be read as 0 and not as the
    // default of 4.
    if (! descriptionWriteNumber (stream, KDSPXml::kFrameType, frameType))
        return false;

    // The length settings are written where they differ from what an absent attribute reads,
    // so that a saved protocol keeps its framing.
    for (const auto& [name, value] : { std::pair<const char*, int> { KDSPXml::kFixedLength, fixedLength },
                                       std::pair<const char*, int> { KDSPXml::kLengthSize, lengthSize },
                                       std::pair<const char*, int> { KDSPXml::kLengthStart, lengthStart } })
        if (value != 0 && ! descriptionWriteNumber (stream, name, value))
            return false;

    const auto hexText = [] (const std::vector<juce::uint8>& bytes)
    {
        return KUtility::KconvertRawBytesToHexText (bytes.data(), (unsigned int) bytes.size());
    };
    // The sequences are saved only for the frame types that use them: type 1 writes both, type 2
    // only the stop bytes, and other types neither.
    if (frameType == kFrameStartAndStopBytes && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kStartBytes, hexText (startBytes)))
        return false;
    if ((frameType == kFrameStartAndStopBytes || frameType == kFrameStopBytes)
        && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kStopBytes, hexText (stopBytes)))
        return false;

    // Built from the incoming messages of the map, not from the process list.
    juce::StringArray incoming;
    // Messages of direction 1 are collected in map order, whether or not the loaded process list
    // named them. If messages 2 and 7 have that direction, the attribute holds 2 7; without such
    // messages it is left out.
    messages.KvisitInOrder ([&incoming] (int id, const std::unique_ptr<KGenericMessageDescription>& message)
    {
        if (message->KgetDirection() == 1)
            incoming.add (juce::String (id));
        return true;
    });
    if (! incoming.isEmpty() && ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kProcessMessageIDList, incoming.joinIntoString (" ")))
        return false;

    // The last attribute, followed by the end of the start tag. Any new attribute has to be
    // written before this point.
    if (! descriptionWriteFlag (stream, KDSPXml::kSpecialHandling, specialHandling)
        || ! KUtility::KwriteStringToStream (stream, KXmlText::kClose))
        return false;

    // These references stand in the file before the messages they name. Loading copes with that
    // because it reads all messages before it resolves a reference.
    if (! kwriteOutMessages (stream, KDSPXml::kTCPStartMessage, tcpStartMessages)
        || ! kwriteOutMessages (stream, KDSPXml::kTCPPeriodicMessage, tcpPeriodicMessages)
        || ! kwriteOutMessages (stream, KDSPXml::kUDPPeriodicMessage, udpPeriodicMessages))
        return false;

    for (const auto& entry : keyParameters)
        if (! entry->KwriteXML (stream, KDSPXml::kKeyParameter))
            return false;
    for (const auto& entry : deviceParameters)
        if (! entry->KwriteXML (stream, KDSPXml::kDeviceParameter))
            return false;

    // The chain stops at the first part that fails, and its result is the result of the whole
    // save.
    return descriptionWriteTables (stream, valueTables)
        && descriptionWriteTables (stream, stringTables)
        && messages.KvisitInOrder ([&stream] (int, const std::unique_ptr<KGenericMessageDescription>& message)
                                   { return message->KsaveXML (stream); });
}

void KGenericProtocolDescription::KcopyTo (KGenericProtocolDescription* destination) const
{
    // Copying onto itself has to stop here, since clearing the destination below would delete the
    // very lists that are to be copied.
    if (destination == nullptr || destination == this)
        return;

    auto& d = *destination;
    d.transport = transport;
    d.remotePort = remotePort;
    d.localUDPPort = localUDPPort;
    d.tcpKeep = tcpKeep;
    d.udpServerNeeded = udpServerNeeded;
    d.udpServerPort = udpServerPort;
    d.frameType = frameType;
    d.startBytes = startBytes;
    d.stopBytes = stopBytes;
    d.fixedLength = fixedLength;
    d.lengthSize = lengthSize;
    d.lengthStart = lengthStart;
    d.specialHandling = specialHandling;

    // Removes what the destination held before, so that old entries do not mix with the copied
    // ones. The settings assigned above are not touched by it.
    d.KclearDescription();

    descriptionCopyParameters (keyParameters, d.keyParameters);
    descriptionCopyParameters (deviceParameters, d.deviceParameters);

    messages.KvisitInOrder ([&d] (int, const std::unique_ptr<KGenericMessageDescription>& message)
    {
        auto copy = std::make_unique<KGenericMessageDescription>();
        message->KcopyTo (copy.get());
        // The ID is taken before the call because function arguments have no fixed order of
        // evaluation: the copy could already be moved away when it is asked for its ID.
        const int id = copy->KgetMessageID();
        d.messages.Kadd (id, std::move (copy));
        return true;
    });

    // Translated by message ID, since the source's pointers lead into the source's map and would
    // dangle once that is cleared or deleted. The copied messages must already be in place.
    for (const auto* message : processList)
        if (const auto* own = d.kfindMessage (message->KgetMessageID()))
            d.processList.push_back (own);

    // Called on the destination, so that kfindMessage searches the destination's map. That is why
    // the messages are copied first.
    d.kappendOutMessageCopies (tcpStartMessages, d.tcpStartMessages);
    d.kappendOutMessageCopies (tcpPeriodicMessages, d.tcpPeriodicMessages);
    d.kappendOutMessageCopies (udpPeriodicMessages, d.udpPeriodicMessages);

    descriptionCopyTables (valueTables, d.valueTables);
    descriptionCopyTables (stringTables, d.stringTables);

    // The copied fields would otherwise still use this description's string tables, which
    // go when it goes.
    d.messages.KvisitInOrder ([&d] (int, const std::unique_ptr<KGenericMessageDescription>& message)
    {
        message->KresolveStringLookupTables (d.stringTables);
        return true;
    });
}

// Users go before what they point to: the process list and the out-message references before the
// messages, and the messages before the string tables that their fields use. Keep that order when
// adding a list or map.
void KGenericProtocolDescription::KclearDescription()
{
    // Its entries would point to deleted messages.
    processList.clear();
    tcpStartMessages.clear();
    tcpPeriodicMessages.clear();
    udpPeriodicMessages.clear();
    keyParameters.clear();
    deviceParameters.clear();
    messages.Kclear();
    stringTables.Kclear();
    valueTables.Kclear();
}

const KGenericMessageDescription* KGenericProtocolDescription::KgetMessage (int messageID) const
{
    return kfindMessage (messageID);
}

// Both lists are filled in the same visit, so the name at a position belongs to the ID at the same
// position.
void KGenericProtocolDescription::KgetMessageList (juce::Array<int>& messageIDs, juce::StringArray& names) const
{
    messageIDs.clear();
    names.clear();
    messages.KvisitInOrder ([&] (int id, const std::unique_ptr<KGenericMessageDescription>& message)
    {
        messageIDs.add (id);
        names.add (message->KgetName());
        return true;
    });
}

// The key defaults are appended through the identifier's own type, the device defaults through its
// KDeviceGenericParameterID base, which is how they end up in separate data.
void KGenericProtocolDescription::KfillParameterID (KDSPGenericParameterID* id) const
{
    if (id == nullptr)
        return;

    id->KclearData();
    descriptionAppendDefaults (*id, keyParameters, [id] (const juce::String& text) { id->KaddStringData (text); });
    // This clears the device data once more but leaves the key segments just added: KclearData is
    // not virtual, so a call through the base pointer runs the base version, which knows only the
    // device list.
    KfillDeviceParameterID (id);
}

void KGenericProtocolDescription::KfillDeviceParameterID (KDeviceGenericParameterID* data) const
{
    if (data == nullptr)
        return;

    data->KclearData();
    KappendDefaultValues (*data, deviceParameters);
}

// Does not clear the data, so the new segments follow any that are already there;
// KfillDeviceParameterID empties the list itself before calling.
void KGenericProtocolDescription::KappendDefaultValues (KDeviceGenericParameterID& data,
                                                        const std::vector<std::unique_ptr<KGenericProtocolParameter>>& entries)
{
    descriptionAppendDefaults (data, entries, [&data] (const juce::String& text) { data.KaddString (text); });
}

// Kfind answers with the place of the owning pointer in the map, or null for an unknown ID, hence
// the two steps. The table stays owned by this description and is gone after KclearDescription.
const KGenericValueTable* KGenericProtocolDescription::KgetValueTable (int tableID) const
{
    const auto* table = valueTables.Kfind (tableID);
    return table != nullptr ? table->get() : nullptr;
}

const KGenericStringToValueTable* KGenericProtocolDescription::KgetStringTable (int tableID) const
{
    const auto* table = stringTables.Kfind (tableID);
    return table != nullptr ? table->get() : nullptr;
}

void KGenericProtocolDescription::kreadByteSequence (const juce::XmlElement& element, const char* name, std::vector<juce::uint8>& sequence)
{
    // Emptied first, so that every early return below leaves the sequence empty and not with bytes
    // of an earlier load.
    sequence.clear();

    const auto text = KDefinitionXml::KgetTextAttribute (element, name);
    // Ten two-digit bytes with single spaces take 29 characters and are read; eleven take 32 and
    // leave the sequence empty, without a log line.
    if (text.isEmpty() || text.length() > descriptionMaxByteSequenceText)
        return;

    juce::StringArray tokens;
    tokens.addTokens (text, " ", "");
    // Several spaces in a row produce empty tokens, and each of those would otherwise be read as a
    // byte 0.
    tokens.removeEmptyStrings (false);

    // Collected apart from the sequence, so that a bad token in the middle leaves no half-read
    // sequence behind.
    std::vector<juce::uint8> bytes;
    for (const auto& token : tokens)
    {
        // Stops counting once above a byte, so that a long token cannot overflow.
        juce::uint32 value = 0;
        // Characters that are not hex digits are skipped: 0x1B gives 0, skips the x, then 1 and
        // 1B. The token 12345 goes 1, 12, 123 and stays at hex 123, which is refused below.
        for (auto c : token)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (c);
            if (digit >= 0 && value <= 0xff)
                value = (value << 4) | (juce::uint32) digit;
        }

        if (value > 0xff)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericProtocolDescription->KloadXML: Byte above FF in " + juce::String (name)
                                                      + " : " + token + ". Byte sequence left empty!");
            return;
        }
        bytes.push_back ((juce::uint8) value);
    }

    sequence = std::move (bytes);
}

// Several elements of the tag all add to the same list, in file order. The messages must already
// be loaded, since each reference is resolved as it is read.
void KGenericProtocolDescription::kreadOutMessages (const juce::XmlElement& element, const char* tagName, OutMessageList& list)
{
    for (const auto* child : element.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, tagName))
            continue;

        // Every element inside counts as a reference, whatever its name.
        for (const auto* reference : child->getChildIterator())
        {
            // JUCE keeps text between tags as child elements of its own, which are not references.
            if (reference->isTextElement())
                continue;

            auto outMessage = std::make_unique<KGenericOutMessage>();
            outMessage->KloadXML (*reference);
            // If no message has the ID, null is passed and the reference still joins the list,
            // unlike in the process list, where such IDs are left out.
            outMessage->KsetMessage (kfindMessage (outMessage->KgetMessageID()));
            list.push_back (std::move (outMessage));
        }
    }
}

// Only the numbers are taken from the source. The message is looked up again by ID in this
// object's map, so the method has to be called on the description that owns the target list.
void KGenericProtocolDescription::kappendOutMessageCopies (const OutMessageList& source, OutMessageList& target)
{
    for (const auto& reference : source)
    {
        auto copy = std::make_unique<KGenericOutMessage>();
        copy->KcopyNumbersFrom (*reference);
        copy->KsetMessage (kfindMessage (copy->KgetMessageID()));
        target.push_back (std::move (copy));
    }
}

// An empty list writes no element at all and counts as success. Otherwise the references stand
// between a start and an end tag of the given name, the form that kreadOutMessages reads.
bool KGenericProtocolDescription::kwriteOutMessages (juce::OutputStream& stream, const char* tagName, const OutMessageList& list)
{
    if (list.empty())
        return true;

    if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen + tagName
                                                  + KXmlText::kClose))
        return false;
    for (const auto& reference : list)
        if (! reference->KsaveXML (stream))
            return false;
    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpenEnd + tagName
                                                   + KXmlText::kClose);
}

// Turns the map's owning pointer into a plain one that does not own the message. The process list
// and the out-message references hold such pointers, so they must not outlive the map entries.
const KGenericMessageDescription* KGenericProtocolDescription::kfindMessage (int messageID) const
{
    const auto* message = messages.Kfind (messageID);
    return message != nullptr ? message->get() : nullptr;
}
