#pragma once

#include "dsp/KGenericProtocolParameter.h"
#include "thirdparty/KGenericIDMap.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericOutMessage.h"
#include "thirdparty/KGenericStringToValueTable.h"
#include "thirdparty/KGenericValueTable.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class KDSPGenericParameterID;
class KDeviceGenericParameterID;

/** One user-described protocol of other makers' devices: transport and ports, how received
    messages are delimited, the typed values that name a parameter and a device, the messages,
    the start-up and periodic messages and the lookup tables. Its settings are attributes and
    its lists and tables children of its protocol definition's DEFINITION element.

    Held by value in its definition and owning everything in its lists and maps; the process
    list and the out-message references point into its own message map. Filled once (KloadXML
    or KcopyTo), then only read, from any thread; no lock. */
class KGenericProtocolDescription
{
public:
    // Transport values.
    static constexpr int kTransportTCP = 0;
    static constexpr int kTransportUDP = 1;

    // Frame types: how a received byte stream is cut into messages. Other values use neither
    // byte sequence.
    static constexpr int kFrameStartAndStopBytes = 1;  ///< a message runs from the start bytes to the stop bytes
    static constexpr int kFrameStopBytes = 2;          ///< a message ends with the stop bytes
    static constexpr int kDefaultFrameType = 4;        ///< of a description not read from a file

    KGenericProtocolDescription() = default;
    ~KGenericProtocolDescription();

    /** Reads the description from its definition's element, adding to the lists and maps.
        Repeated or invalid table and message IDs are logged at level 1 and dropped; a start
        or stop byte token above FF leaves that sequence empty, with a level-1 line, and the
        rest of the element is still read. */
    void KloadXML (const juce::XmlElement& element);

    /** Writes the attributes, the end of the start tag and the children; the caller writes
        the element's name before and its end tag after. False at the first failed write. */
    bool KwriteXML (juce::OutputStream& stream) const;

    /** Makes the destination a copy whose references all point into its own maps; nothing for
        null. */
    void KcopyTo (KGenericProtocolDescription* destination) const;

    /** Deletes every message, table, parameter entry and out-message reference, and empties
        the process list that pointed to the messages. The settings stay. */
    void KclearDescription();

    /** The message of the ID, or null. */
    const KGenericMessageDescription* KgetMessage (int messageID) const;

    /** Empties both lists, then appends every message's ID and NAME in map order. */
    void KgetMessageList (juce::Array<int>& messageIDs, juce::StringArray& names) const;

    const std::vector<std::unique_ptr<KGenericProtocolParameter>>& KgetKeyParameterList() const noexcept { return keyParameters; }
    const std::vector<std::unique_ptr<KGenericProtocolParameter>>& KgetDeviceParameterList() const noexcept { return deviceParameters; }

    /** Empties the identifier's key and device data, then appends one key segment per key
        parameter and one device segment per device parameter, each from its default text
        read by its type; entries of another type append nothing. Nothing for null. */
    void KfillParameterID (KDSPGenericParameterID* id) const;

    /** The same for a device's data list with the device parameters. Nothing for null. */
    void KfillDeviceParameterID (KDeviceGenericParameterID* data) const;

    /** Appends one device segment per entry, from its default text read by its type, as
        KfillDeviceParameterID does; for other owners of such entry lists (Lua drivers). */
    static void KappendDefaultValues (KDeviceGenericParameterID& data,
                                      const std::vector<std::unique_ptr<KGenericProtocolParameter>>& entries);

    int KgetTransport() const noexcept { return transport; }
    int KgetRemotePort() const noexcept { return remotePort; }
    int KgetLocalUDPPort() const noexcept { return localUDPPort; }
    bool KisTCPKeep() const noexcept { return tcpKeep; }
    bool KisUDPServerNeeded() const noexcept { return udpServerNeeded; }
    int KgetUDPServerPort() const noexcept { return udpServerPort; }
    /** kFrameStartAndStopBytes, kFrameStopBytes or another value (neither sequence). */
    int KgetFrameType() const noexcept { return frameType; }
    /** The bytes that open a message (frame type 1). */
    const std::vector<juce::uint8>& KgetStartBytes() const noexcept { return startBytes; }
    /** The bytes that close a message (frame types 1 and 2). */
    const std::vector<juce::uint8>& KgetStopBytes() const noexcept { return stopBytes; }
    int KgetFixedLength() const noexcept { return fixedLength; }
    int KgetLengthSize() const noexcept { return lengthSize; }
    int KgetLengthStart() const noexcept { return lengthStart; }
    bool KisSpecialHandling() const noexcept { return specialHandling; }

    /** The received messages that the service processes, in the order listed. */
    const std::vector<const KGenericMessageDescription*>& KgetProcessList() const noexcept { return processList; }
    const std::vector<std::unique_ptr<KGenericOutMessage>>& KgetTCPStartMessages() const noexcept { return tcpStartMessages; }
    const std::vector<std::unique_ptr<KGenericOutMessage>>& KgetTCPPeriodicMessages() const noexcept { return tcpPeriodicMessages; }
    const std::vector<std::unique_ptr<KGenericOutMessage>>& KgetUDPPeriodicMessages() const noexcept { return udpPeriodicMessages; }

    /** The table of the ID, or null. */
    const KGenericValueTable* KgetValueTable (int tableID) const;
    const KGenericStringToValueTable* KgetStringTable (int tableID) const;

    // The maps, for the writers of other files and for checks of their order.
    const KGenericIDMap<std::unique_ptr<KGenericMessageDescription>>& KgetMessageMap() const noexcept { return messages; }
    const KGenericIDMap<std::unique_ptr<KGenericValueTable>>& KgetValueTableMap() const noexcept { return valueTables; }
    const KGenericStringTableMap& KgetStringTableMap() const noexcept { return stringTables; }

private:
    using OutMessageList = std::vector<std::unique_ptr<KGenericOutMessage>>;

    void kreadByteSequence (const juce::XmlElement& element, const char* name, std::vector<juce::uint8>& sequence);
    void kreadOutMessages (const juce::XmlElement& element, const char* tagName, OutMessageList& list);
    /** Copies of the references, resolved against this description's messages. */
    void kappendOutMessageCopies (const OutMessageList& source, OutMessageList& target);
    static bool kwriteOutMessages (juce::OutputStream& stream, const char* tagName, const OutMessageList& list);
    const KGenericMessageDescription* kfindMessage (int messageID) const;

    int transport = kTransportTCP;
    int remotePort = 0;
    int localUDPPort = 0;
    bool tcpKeep = true;
    bool udpServerNeeded = false;
    int udpServerPort = 0;
    int frameType = kDefaultFrameType;
    std::vector<juce::uint8> startBytes;
    std::vector<juce::uint8> stopBytes;
    int fixedLength = 0;
    int lengthSize = 0;
    int lengthStart = -1;
    std::vector<std::unique_ptr<KGenericProtocolParameter>> keyParameters;
    std::vector<std::unique_ptr<KGenericProtocolParameter>> deviceParameters;
    KGenericIDMap<std::unique_ptr<KGenericMessageDescription>> messages;
    std::vector<const KGenericMessageDescription*> processList; // into messages
    OutMessageList tcpStartMessages;
    OutMessageList tcpPeriodicMessages;
    OutMessageList udpPeriodicMessages;
    KGenericIDMap<std::unique_ptr<KGenericValueTable>> valueTables;
    KGenericStringTableMap stringTables;
    bool specialHandling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericProtocolDescription)
};
