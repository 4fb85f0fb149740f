// The Pembra service's information readers and the four setters that go with them.

#include "services/KPembraService.h"

#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"

#include <cstring>

namespace
{
    using PembraReadersField = KPembraReplyReader::KReadField;

    // The codec knows its targets by ID, so a path is looked up once here and turned back into
    // text when the request is built. The length comes from strlen, so the path must be a
    // terminated, non-null string; the terminator is not counted.
    int pembraReadersTarget (const char* path)
    {
        return KPembraMessage::KdetermineTargetID (reinterpret_cast<const juce::uint8*> (path), (int) std::strlen (path));
    }

    // Ties one requested path to the caller's variable. A field holds the target ID and three
    // pointers, for text, number and flag in that order, and the one that is set decides how the
    // value is stored. The field keeps the address of the output, so the output must outlive the
    // exchange.
    PembraReadersField pembraReadersText (const char* path, juce::String& output)
    {
        // Cleared before anything is sent: after a failed exchange, or a reply without this
        // target, the caller finds empty text and not its old value.
        output = {};
        return { pembraReadersTarget (path), &output, nullptr, nullptr };
    }

    // As for text, with the number pointer set; the output starts at 0, which a caller cannot tell
    // from a 0 the device reported.
    PembraReadersField pembraReadersNumber (const char* path, juce::int32& output)
    {
        output = 0;
        return { pembraReadersTarget (path), nullptr, &output, nullptr };
    }

    // As for text, with the flag pointer set; the output reads false until a reply says otherwise.
    PembraReadersField pembraReadersFlag (const char* path, bool& output)
    {
        output = false;
        return { pembraReadersTarget (path), nullptr, nullptr, &output };
    }

    /** The request of one kind: a segment "target:0" per field, in order. */
    void pembraReadersRequest (KPembraMessage& request, KPembraCommandType command, const std::vector<PembraReadersField>& fields)
    {
        if (! request.KsetCommand (command))
            return;

        // A single character without a terminator, so it is passed with the length 1.
        static const juce::uint8 zero[] = { '0' };
        for (const auto& field : fields)
        {
            const auto& target = KPembraMessage::KgetTargetText (field.target);
            // Both lengths count UTF-8 bytes, not characters. "/CPU/USB/ID" goes out as 11 bytes
            // of target with 1 byte of value.
            request.KaddSegment (command, reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(), zero, 1);
        }
    }
}

// Runs up to two exchanges for the readers below: the numeric fields with "Get", then the text
// fields with "GetStr". An empty list skips its exchange. The first failed exchange ends the call
// with false; numbers stored by then stay, while the text outputs keep the cleared state their
// fields gave them.
bool KPembraService::kreadInformation (KDeviceID* device, const char* operation, const std::vector<PembraReadersField>& numericFields,
                                       const std::vector<PembraReadersField>& textFields)
{
    KPembraNumericMessage numericRequest;
    KPembraStringMessage textRequest;
    if (! numericFields.empty())
        pembraReadersRequest (numericRequest, KPembraMessage::kCommandGet, numericFields);
    if (! textFields.empty())
        pembraReadersRequest (textRequest, KPembraMessage::kCommandGetStr, textFields);

    const juce::String name (operation);
    // Both lines are kept in locals because the exchange gets raw pointers into them, which must
    // stay valid through both rounds.
    const auto nullLine = "KPembraService::" + name + ": Null device to send to! Operation aborted!";
    const auto failureLine = "KPembraService->" + name + ": Error writing TCP message to remote. Checking whether need to retry...";

    // A round only points at its request and fields, which live in this call. The flag tells the
    // reply reader whether to expect text or numeric values.
    struct Round { const KPembraMessage* request; const std::vector<PembraReadersField>* fields; bool textValues; };
    const Round rounds[] = { { &numericRequest, &numericFields, false }, { &textRequest, &textFields, true } };

    juce::MemoryBlock reply (1024);
    for (const auto& round : rounds)
    {
        if (round.fields->empty())
            continue;

        int replyLength = 0;
        // False covers a null device or one of another type, no answer, and an answer other than
        // "Ok". The block may be larger than the reply, so the parser is bounded by replyLength.
        if (! kexchangeRequest (device, *round.request, reply, replyLength, nullLine.toRawUTF8(), failureLine.toRawUTF8()))
            return false;

        // A reply that does not parse stores nothing; the reader goes on.
        KPembraReplyReader::KstoreFields (static_cast<const juce::uint8*> (reply.getData()), replyLength, round.textValues, *round.fields);
    }
    // True means the exchanges were answered, not that a value was found for each field.
    return true;
}

// The position in each table is the index in the output. numbers[0] is the input status, 1 to 4
// the outputs, 5 to 8 the channel tests, then tone, volume and start; names[0] is the microphone's
// name, followed by the four channels.
bool KPembraService::KreadDeviceAmpInfo (KDeviceID* device, std::array<juce::String, 5>& names, std::array<juce::int32, 12>& numbers)
{
    const char* numberTargets[] = { "/CPU/RELVA-AMP/InStatus", "/CPU/RELVA-AMP/Out1Status", "/CPU/RELVA-AMP/Out2Status",
                                    "/CPU/RELVA-AMP/Out3Status", "/CPU/RELVA-AMP/Out4Status", "/CPU/RELVA-AMP/Ch1Test",
                                    "/CPU/RELVA-AMP/Ch2Test", "/CPU/RELVA-AMP/Ch3Test", "/CPU/RELVA-AMP/Ch4Test",
                                    "/CPU/RELVA-AMP/TestTone", "/CPU/RELVA-AMP/TestVol", "/CPU/RELVA-AMP/StartTest" };
    const char* nameTargets[] = { "/CPU/RELVA-AMP/MicName", "/CPU/RELVA-AMP/Ch1Name", "/CPU/RELVA-AMP/Ch2Name",
                                  "/CPU/RELVA-AMP/Ch3Name", "/CPU/RELVA-AMP/Ch4Name" };

    std::vector<PembraReadersField> numeric, text;
    // The bound is the output's size, so the table must have at least as many entries, in the same
    // order.
    for (size_t i = 0; i < numbers.size(); ++i)
        numeric.push_back (pembraReadersNumber (numberTargets[i], numbers[i]));
    for (size_t i = 0; i < names.size(); ++i)
        text.push_back (pembraReadersText (nameTargets[i], names[i]));

    return kreadInformation (device, "KreadDeviceAmpInfo", numeric, text);
}

// Takes two exchanges, as the name is text. If the second fails, the call returns false although
// enabled and id may already hold the device's values.
bool KPembraService::KreadDeviceUSBInfo (KDeviceID* device, bool& enabled, juce::String& name, juce::int32& id)
{
    return kreadInformation (device, "KreadDeviceUSBInfo",
                             { pembraReadersFlag ("/CPU/USB/Enable", enabled), pembraReadersNumber ("/CPU/USB/ID", id) },
                             { pembraReadersText ("/CPU/USB/Name", name) });
}

// The six flags and numbers share the first request and the two texts the second. pin and pinCode
// are separate targets, a flag and a text.
bool KPembraService::KreadDeviceBluetoothInfo (KDeviceID* device, bool& enabled, juce::String& broadcastName, bool& pairing, bool& led,
                                               juce::int32& connectionMode, juce::int32& supportedProfile, bool& pin,
                                               juce::String& pinCode)
{
    return kreadInformation (device, "KreadDeviceBluetoothInfo",
                             { pembraReadersFlag ("/CPU/BT/Enable", enabled), pembraReadersFlag ("/CPU/BT/Pairing", pairing),
                               pembraReadersFlag ("/CPU/BT/LED", led), pembraReadersNumber ("/CPU/BT/ConnectionMode", connectionMode),
                               pembraReadersNumber ("/CPU/BT/SupportedProfile", supportedProfile), pembraReadersFlag ("/CPU/BT/PIN", pin) },
                             { pembraReadersText ("/CPU/BT/BroadcastName", broadcastName), pembraReadersText ("/CPU/BT/PinCode", pinCode) });
}

// Indices 1 to 3 take the first value of PMDA, DMDA and ExtMem, 4 to 6 the second.
// "/CPU/PMDA/Used/2" is requested second but lands in values[4]. With no text fields there is one
// exchange.
bool KPembraService::KreadDeviceResourceInfo (KDeviceID* device, std::array<juce::int32, 8>& values)
{
    // Requested in the device's order; the outputs stand with the temperature first.
    return kreadInformation (device, "KreadDeviceResourceInfo",
                             { pembraReadersNumber ("/CPU/PMDA/Used/1", values[1]), pembraReadersNumber ("/CPU/PMDA/Used/2", values[4]),
                               pembraReadersNumber ("/CPU/DMDA/Used/1", values[2]), pembraReadersNumber ("/CPU/DMDA/Used/2", values[5]),
                               pembraReadersNumber ("/CPU/ExtMem/Used/1", values[3]), pembraReadersNumber ("/CPU/ExtMem/Used/2", values[6]),
                               pembraReadersNumber ("/CPU/Temperature", values[0]), pembraReadersNumber ("/CPU/DspErr/Write", values[7]) },
                             {});
}

// The numeric list is empty on purpose of the layout: the two sizes are asked for with the texts,
// so the five values come from one reply. Their fields still store into integers.
bool KPembraService::KreadDeviceConfigInfo (KDeviceID* device, juce::String& projectID, juce::String& netlistHash, juce::int32& netlistSize,
                                            juce::String& schematicHash, juce::int32& schematicSize)
{
    return kreadInformation (device, "KreadDeviceConfigInfo", {},
                             { pembraReadersText ("/Dev/ProjectID", projectID), pembraReadersText ("/Dev/Netlist/Hash", netlistHash),
                               pembraReadersNumber ("/Dev/Netlist/Size", netlistSize),
                               pembraReadersText ("/Dev/Schematic/Hash", schematicHash),
                               pembraReadersNumber ("/Dev/Schematic/Size", schematicSize) });
}

bool KPembraService::KloadNTPEnableToDevice (KDeviceID* device, bool enabled)
{
    return KsendTCPCommand (device, KPembraMessage::KgetTargetText (pembraReadersTarget ("/Sys/NTPEnable")), enabled ? "1" : "0");
}

bool KPembraService::KloadTimeZoneToDevice (KDeviceID* device, const juce::String& timeZone)
{
    return KsendTCPStringCommand (device, KPembraMessage::kCommandSetStr, KPembraMessage::KgetTargetText (pembraReadersTarget ("/Sys/TimeZone")),
                                  timeZone);
}

// A null address sends an empty text. The test must come first, as the conversion reads the
// address bytes.
bool KPembraService::KloadDNSIPToDevice (KDeviceID* device, const KIPv4Bytes* address)
{
    const auto text = address != nullptr ? KUtility::KconvertIPBytesToText (address->data()) : juce::String();
    return KsendTCPStringCommand (device, KPembraMessage::kCommandSetStr, KPembraMessage::KgetTargetText (pembraReadersTarget ("/Sys/DNSIp")),
                                  text);
}

// The text goes out as given, like the time zone's; its form is the caller's responsibility.
bool KPembraService::KloadRTClockToDevice (KDeviceID* device, const juce::String& clock)
{
    return KsendTCPStringCommand (device, KPembraMessage::kCommandSetStr, KPembraMessage::KgetTargetText (pembraReadersTarget ("/Sys/Clock")),
                                  clock);
}
