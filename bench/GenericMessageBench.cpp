/*
 * Times the two directions of a described message: building its bytes from an identifier and a
 * value, and reading such bytes back. The first buffer generated is kept as the reply for every
 * interpretation, so both halves work on the same layout and no device is needed. Each round
 * yields one sample per direction, already divided down to a single message. A reply that cannot
 * be read, or that gives the value 0, fails the run.
 */
#include "bench/KBench.h"
#include "dsp/KDSPGenericParameterID.h"
#include "thirdparty/KGenericMessage.h"
#include "thirdparty/KGenericMessageDescription.h"

#include <cstdio>
#include <memory>
#include <vector>

// What a generic-protocol service does on the proxy thread for every control move: a message
// of twelve fields with a CRC generated from an identifier and a value (a new message object
// each time, as a send makes one), and the device's reply, the same fields, interpreted and
// turned into an identifier and a value. Prints the time per message, median of the rounds.
namespace
{
    constexpr const char* kMessageBench = "generic-message";
    int messageBenchCount() { return KBench::KsizeFor (100000, 10000); }
    int messageBenchRounds() { return KBench::KsizeFor (5, 1); }

    // The field numbers in PROCESS_PROXY count from 0: 3, 4 and 5 are the three IS_KEY fields and
    // 6 is the first IS_VALUE field. A field put in before them shifts these numbers, and the
    // count tested at load has to follow.
    const char* const messageBenchXml =
        R"(<MSG ID="7" NAME="Set gain" IN_OUT="0">)"
        R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="AA 55" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_SEQUENCE_NUMBER="TRUE" FIELD_D_TYPE="11" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_DEVICE_KEY="TRUE" PARAM_NUM="0" FIELD_D_TYPE="42" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="0" FIELD_D_TYPE="10" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="1" FIELD_D_TYPE="11" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="2" WRITE_TERM="TRUE" READ_TERM="TRUE" TERM_BYTE="3B" FIELD_D_TYPE="32" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="16" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="19" VALUE_NUM_DEC="1" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" WIDTH="6" STR_FORMAT="%+06d" FIELD_D_TYPE="35" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" WIDTH="2" FIELD_D_TYPE="33" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="40" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="2"/>)"
        R"(<PROCESS_PROXY KEY_FIELDS="3 4 5" VALUE_FIELD="6"/>)"
        R"(</MSG>)";

    std::unique_ptr<KDSPGenericParameterID> messageBenchIdentifier()
    {
        auto id = std::make_unique<KDSPGenericParameterID>();
        if (const auto element = juce::XmlDocument::parse (R"(<GENERIC_CONTROL IP="127.0.0.1" DSP_DECIMAL="1"/>)"))
            id->KloadDSPParamXMLAttribute (*element);
        // These three values follow the order and kinds of the key fields with PARAM_NUM 0, 1 and
        // 2: a byte, a 16-bit number and a string.
        id->KaddUInt8 (3);
        id->KaddUInt16 (0x0102);
        id->KaddStringData ("Gain");
        // The qualified name calls the base class's own KaddUInt8, not the one used above, so this
        // byte is added apart from the three keys.
        id->KDeviceGenericParameterID::KaddUInt8 (2);
        return id;
    }

    int runGenericMessage (const juce::StringArray&)
    {
        KGenericMessageDescription description;
        if (const auto element = juce::XmlDocument::parse (messageBenchXml))
            description.KloadXML (*element);
        // Also catches XML that did not parse, since the description is then left without its
        // twelve fields.
        if (description.KgetFieldCount() != 12)
        {
            std::fprintf (stderr, "%s: the message did not load\n", kMessageBench);
            return 1;
        }

        const auto id = messageBenchIdentifier();
        juce::uint32 sequence = 0;
        juce::uint32 checkLength = 0;
        std::vector<juce::uint8> reply;

        std::vector<double> generateTimes;
        std::vector<double> interpretTimes;
        for (int round = 0; round < messageBenchRounds(); ++round)
        {
            generateTimes.push_back (KBench::KtimeMilliseconds ([&]
            {
                for (int i = 0; i < messageBenchCount(); ++i)
                {
                    KGenericMessage message;
                    message.KinitializeMessage (&description);
                    // The values run from -1 (i = 0) to -1000 (i = 999) and start again at -1, so
                    // 0 is never sent and can stand for no value below.
                    message.KloadMessageParamID (id.get(), nullptr, -(i % 1000) - 1, {}, sequence);
                    juce::uint32 length = 0;
                    message.KgenerateMessageBuffer (length);
                    checkLength += length;
                    // Filled once, by the first message of the first round. The bytes are copied
                    // because the message that made them ends with this pass.
                    if (reply.empty())
                    {
                        const auto* bytes = message.KgetGeneratedBuffer (length);
                        reply.assign (bytes, bytes + length);
                    }
                }
            }) * 1000.0 / messageBenchCount());

            KGenericMessage incoming;
            incoming.KinitializeMessage (&description);
            auto target = messageBenchIdentifier();
            int matched = 0;
            interpretTimes.push_back (KBench::KtimeMilliseconds ([&]
            {
                for (int i = 0; i < messageBenchCount(); ++i)
                {
                    // A reply that is not understood leaves the count short, which the check after
                    // the timing turns into a failure.
                    if (! incoming.KinterpretMessageBuffer (reply.data(), (juce::uint32) reply.size()))
                        continue;
                    // A fresh var in each pass converts to 0 until it is filled, so a value from
                    // the pass before cannot count as a match.
                    juce::var value;
                    incoming.KreadMessageProxyParam (description.KgetProcessProxy (0), target.get(), value);
                    matched += (int) value != 0 ? 1 : 0;
                }
            }) * 1000.0 / messageBenchCount());

            if (matched != messageBenchCount())
            {
                std::fprintf (stderr, "%s: the reply did not match\n", kMessageBench);
                return 1;
            }
        }

        if (checkLength == 0)
            return 1;
        KBench::KprintFigure (kMessageBench, "generate-median", KBench::Kmedian (generateTimes), "us");
        KBench::KprintFigure (kMessageBench, "interpret-median", KBench::Kmedian (interpretTimes), "us");
        return 0;
    }

    const KBench::KRegistration genericMessageRegistration (
        kMessageBench, "time per message of generating 100,000 twelve-field messages with a CRC and interpreting their reply", runGenericMessage);
}
