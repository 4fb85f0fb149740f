// What a device of another maker sends the generic-protocol service: the input arrives as a
// message on the TCP connection and at the UDP reply server of registered protocols, one that
// matches its received messages against the bytes and one that decodes packed messages. No
// client is started, so nothing leaves the process; every value reported must name its
// sender and come with a value.

#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KGenericProtocolDescription.h"
#include "foundation/KLogger.h"
#include "services/KGenericDSPService.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
void kexpectReceived (bool condition)
{
    if (! condition)
        std::abort();
}

const char* const kreceiveLevels = R"(<DEFINITION ID="2000201" NAME="Levels" REMOTE_PORT="5000" TRANSPORT="%T" FRAME_TYPE="2"
 STOP_BYTES="0d" PROCESS_MESSAGE_ID_LIST="3 4" NEED_UDP_SERVER="TRUE" GZ_SPECIAL_HANDLE="%S">
<KEY_PARAM_ID ID="0" PARAM_ID_D_TYPE="12" NAME="Zone" DEFAULT="Hall"/>
<KEY_PARAM_ID ID="1" PARAM_ID_D_TYPE="2" NAME="Channel" DEFAULT="1"/>
<MSG ID="3" NAME="Level" IN_OUT="1">
<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="56" VALIDATE="TRUE"/>
<FIELD TERM_BYTE="2C" READ_TERM="TRUE" FIELD_D_TYPE="30"/>
<FIELD FIELD_D_TYPE="10"/>
<FIELD TERM_BYTE="0D" READ_TERM="TRUE" FIELD_D_TYPE="35"/>
<PROCESS_PROXY KEY_FIELDS="1 2" VALUE_FIELD="3"/>
<PROCESS_PROXY KEY_FIELDS="-1 2" VALUE_FIELD="2" VALUE_BIT_MASK="0x0F"/>
</MSG>
<MSG ID="4" NAME="Binary" IN_OUT="1">
<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="02" VALIDATE="TRUE"/>
<FIELD FIELD_D_TYPE="12" CS_REQ="TRUE" CS_TYPE="2"/>
<FIELD FIELD_D_TYPE="10"/>
<FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="2"/>
<PROCESS_PROXY KEY_FIELDS="-1 2" VALUE_FIELD="1"/>
</MSG>
</DEFINITION>)";

/** Counts the reports and checks what they carry. */
class KFuzzGenericListener : public KGenericDSPServiceListener
{
public:
    void KDSPGenericDataUpdated (const KDSPGenericParameterID* parameter, const juce::var& value, bool create) override
    {
        kexpectReceived (parameter != nullptr && ! value.isVoid() && ! create);
        kexpectReceived (parameter->KgetIPText().startsWith ("127.0.0."));
        ++calls;
    }

    int calls = 0;
};

/** One registered protocol: its description, address and the port its messages come from. */
struct KReceiveTarget
{
    std::unique_ptr<KGenericProtocolDescription> description;
    juce::String address;
    int transport = 0;
    int port = 0;
};

std::unique_ptr<KGenericProtocolDescription> kreceiveProtocol (int transport, bool packed)
{
    const auto text = juce::String (kreceiveLevels).replace ("%T", juce::String (transport)).replace ("%S", packed ? "TRUE" : "FALSE");
    auto description = std::make_unique<KGenericProtocolDescription>();
    const auto element = juce::XmlDocument::parse (text);
    kexpectReceived (element != nullptr);
    description->KloadXML (*element);
    return description;
}

std::vector<KReceiveTarget>& kreceiveTargets()
{
    static std::vector<KReceiveTarget> targets;
    return targets;
}

KFuzzGenericListener& kreceiveListener()
{
    static KFuzzGenericListener listener;
    return listener;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    gLogLevel = K_LOG_NONE;
    auto& service = KGenericDSPService::KgetInstance();
    service.KaddDSPServiceListener (&kreceiveListener());

    // Each on an address of its own: TCP and UDP, matched and packed.
    int host = 1;
    for (const int transport : { 0, 1 })
    {
        for (const bool packed : { false, true })
        {
            KReceiveTarget target;
            target.description = kreceiveProtocol (transport, packed);
            target.address = "127.0.0." + juce::String (host++);
            target.transport = transport;
            juce::String message;
            kexpectReceived (service.KregisterGenericProtocolProcessing (target.address, target.description.get(), nullptr, message));
            target.port = transport == 0 ? 5000 : service.KgetUDPServerPort (target.address, 0);
            kexpectReceived (target.port > 0);
            kreceiveTargets().push_back (std::move (target));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > (1u << 16))
        return 0;

    // Exactly the bytes given, so that the sanitizer sees any read past their end.
    const std::vector<juce::uint8> received (input, input + inputSize);
    auto& service = KGenericDSPService::KgetInstance();
    for (const auto& target : kreceiveTargets())
        service.KprocessGenericMessage (target.transport, target.address, target.port, received.data(), (int) received.size());
    return 0;
}
