// Received bytes of a user-described protocol, from a device: the input is interpreted against
// each incoming message of a fixture protocol whose fields use every data type (fixed and
// variable widths, terminators read or left, validated fixed values, every checksum), and
// every processing proxy of a matching message builds an identifier and a value. Nothing may
// read outside the input or write outside the value area: the field values must lie inside it
// and their byte counts add up to no more than the input.

#include "dsp/KDSPGenericParameterID.h"
#include "thirdparty/KGenericMessage.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericStringToValueTable.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectMessage (bool condition)
{
    if (! condition)
        std::abort();
}

const char* const kmessageFixture = R"(<PROTOCOL>
<STRING_TO_INT_TABLE TABLE_ID="2"><ENTRY DSP_STR="Mute" DSP_INT="1"/><ENTRY DSP_STR="Solo" DSP_INT="2"/></STRING_TO_INT_TABLE>
<MSG ID="1" NAME="every type" IN_OUT="1">
<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="02" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD WIDTH="3" FIELD_D_TYPE="0" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="10" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="11" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="12" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="13" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="14" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="15" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="16" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="17" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="18" VALUE_NUM_DEC="1" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="19" VALUE_NUM_DEC="400" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD TERM_BYTE="2C" FIELD_D_TYPE="20" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="2C" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD TERM_BYTE="2C" READ_TERM="TRUE" FIELD_D_TYPE="21" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD WIDTH="3" FIELD_D_TYPE="22" DEFINED_V="OFF" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD READ_TERM="TRUE" TERM_BYTE="0D" FIELD_D_TYPE="30" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD WIDTH="7" FIELD_D_TYPE="31" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD STRING_LOOKUP_TABLE="2" READ_TERM="TRUE" TERM_BYTE="3B" FIELD_D_TYPE="32" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD WIDTH="2" FIELD_D_TYPE="33" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD TERM_BYTE="2C" READ_TERM="TRUE" FIELD_D_TYPE="34" VALUE_NUM_DEC="-400" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD WIDTH="6" FIELD_D_TYPE="35" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="40" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="41" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="42" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="7"/>
<PROCESS_PROXY KEY_FIELDS="1 2 3 4 5 6 7 8 9 10 11 12 14 16 17 18 19 20 21 22 23 24 25 26 -1" VALUE_FIELD="10"/>
<PROCESS_PROXY KEY_FIELDS="25 24 23 22 21 20 19 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0 99" VALUE_FIELD="18" VALUE_BIT_MASK="0xF0" VALUE_BIT_SHIFT="200">
<HARDCODE_PARAM_ID PARAM_KEY_NUM="26" FIELD_D_TYPE="30" HARDCODED_VALUE="Track"/>
</PROCESS_PROXY>
</MSG>
<MSG ID="2" NAME="sums and texts" IN_OUT="1">
<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="55" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="1"/>
<FIELD WIDTH="0" FIELD_D_TYPE="30" CS_REQ="TRUE"/>
<FIELD TERM_BYTE="20" FIELD_D_TYPE="30" DEFINED_V="PWR" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="3"/>
<FIELD TERM_BYTE="20" FIELD_D_TYPE="33" CS_REQ="TRUE" CS_TYPE="3"/>
<FIELD TERM_BYTE="0D" READ_TERM="TRUE" FIELD_D_TYPE="35" DEFINED_V="-12" VALIDATE="TRUE"/>
<FIELD FIELD_D_TYPE="100" CS_TYPE="3"/>
<FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="1" CS_REQ="TRUE"/>
<FIELD TERM_BYTE="0D" FIELD_D_TYPE="34" DEFINED_V="1.5" VALIDATE="TRUE" CS_REQ="TRUE"/>
<FIELD WIDTH="4" FIELD_D_TYPE="32"/>
<FIELD WIDTH="600" FIELD_D_TYPE="0"/>
<FIELD WIDTH="5" FIELD_D_TYPE="100"/>
<FIELD FIELD_D_TYPE="31"/>
<PROCESS_PROXY KEY_FIELDS="0 1 2 3 4 5 6 7 8 9 10 11" VALUE_FIELD="11"/>
<PROCESS_PROXY KEY_FIELDS="-1 -1 8" VALUE_FIELD="4" VALUE_BIT_MASK="0x0F">
<HARDCODE_PARAM_ID PARAM_KEY_NUM="0" FIELD_D_TYPE="12" HARDCODED_VALUE="01"/>
<HARDCODE_PARAM_ID PARAM_KEY_NUM="1" FIELD_D_TYPE="0" HARDCODED_VALUE="01 02 03 04 05 06 07 08 09"/>
</PROCESS_PROXY>
</MSG>
<MSG ID="3" NAME="long texts" IN_OUT="1">
<FIELD FIELD_D_TYPE="30"/>
<FIELD FIELD_D_TYPE="32" STRING_LOOKUP_TABLE="2"/>
<PROCESS_PROXY KEY_FIELDS="0 1" VALUE_FIELD="1"/>
</MSG>
</PROTOCOL>)";

/** The fixture's string tables and messages, read once. */
struct KMessageFixture
{
    KMessageFixture()
    {
        juce::XmlDocument document (kmessageFixture);
        const auto root = document.getDocumentElement();
        kexpectMessage (root != nullptr);

        for (const auto* child : root->getChildIterator())
        {
            if (child->hasTagName ("STRING_TO_INT_TABLE"))
            {
                auto table = std::make_unique<KGenericStringToValueTable>();
                table->KloadXML (*child);
                const int id = table->KgetTableID();
                tables.Kadd (id, std::move (table));
            }
            else if (child->hasTagName ("MSG"))
            {
                auto message = std::make_unique<KGenericMessageDescription>();
                message->KloadXML (*child);
                message->KresolveStringLookupTables (tables);
                messages.push_back (std::move (message));
            }
        }
        kexpectMessage (messages.size() == 3);
    }

    KGenericStringTableMap tables;
    std::vector<std::unique_ptr<KGenericMessageDescription>> messages;
};

/** An identifier whose key has an entry of every segment type, twice over. */
std::unique_ptr<KDSPGenericParameterID> kmessageIdentifier()
{
    auto id = std::make_unique<KDSPGenericParameterID>();
    for (int round = 0; round < 2; ++round)
    {
        const juce::uint8 bytes[] = { 1, 2, 3 };
        id->KaddBinaryData (bytes, 3);
        id->KaddUInt8 (1);
        id->KaddUInt16 (2);
        id->KaddUInt32 (3);
        id->KaddUInt64 (4);
        id->KaddInt8 (5);
        id->KaddInt16 (6);
        id->KaddInt32 (7);
        id->KaddInt64 (8);
        id->KaddDouble (9);
        id->KaddBoolean (true);
        id->KaddStringData ("ten");
        id->KaddFloat (11);
    }
    return id;
}

void kcheckInterpretation (const KGenericMessage& message, std::size_t inputSize)
{
    // The field values lie one after the other from the start of the value area and fill
    // exactly the part in use; the fields took no more bytes than were received.
    const auto& counts = message.KgetFieldByteCounts();
    std::size_t consumed = 0;
    juce::uint32 stored = 0;
    const juce::uint8* nextValue = nullptr;
    for (std::size_t i = 0; i < counts.size(); ++i)
    {
        consumed += counts[i];

        const juce::uint8* bytes = nullptr;
        juce::uint32 length = 0;
        if (message.KgetFieldValue ((int) i, bytes, length))
        {
            kexpectMessage (length > 0 && (nextValue == nullptr || bytes == nextValue));
            nextValue = bytes + length;
            stored += length;
        }
    }
    kexpectMessage (consumed <= inputSize);
    kexpectMessage (stored == message.KgetValueAreaLength());
    kexpectMessage (stored <= KGenericMessage::kBlockSize);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    static const KMessageFixture fixture;

    // Exactly the bytes given, in a block of their own, so that the sanitizer sees any read
    // past their end.
    std::vector<juce::uint8> received (input, input + inputSize);
    const auto length = (juce::uint32) juce::jmin (inputSize, (std::size_t) 0xffffffffu);

    for (const auto& description : fixture.messages)
    {
        KGenericMessage message;
        message.KinitializeMessage (description.get());
        const bool matched = message.KinterpretMessageBuffer (received.data(), length);
        kcheckInterpretation (message, inputSize);
        if (! matched)
            continue;

        for (int p = 0; p < description->KgetProcessProxyCount(); ++p)
        {
            auto id = kmessageIdentifier();
            juce::var value;
            kexpectMessage (message.KreadMessageProxyParam (description->KgetProcessProxy (p), id.get(), value));
            id->KupdateParameterKey();
        }
    }
    return 0;
}
