// A received binary-protocol frame: the readers of the header, the checksum check, and every
// message class laid over the bytes with all its getters. Nothing may read or write outside
// the bytes, and what the getters hand out must lie inside them.

#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaCPUMessage.h"
#include "services/KCalvoriaDSPMessages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
    using CalvoriaFuzzBytes = std::vector<juce::uint8>;

    // A broken promise is a finding: abort, so that libFuzzer keeps the input.
    void calvoriaFuzzExpect (bool condition)
    {
        // An explicit test, not assert(), so the check also stays in builds that define NDEBUG.
        if (! condition)
            std::abort();
    }

    // Each message gets its own copy: laying a message over bytes writes its payload type and
    // result code, as the service's does. The copy has exactly the received size, so that the
    // sanitizer sees any read past it.
    template <typename Message, typename Getters>
    void calvoriaFuzzLay (const CalvoriaFuzzBytes& input, Getters getters)
    {
        CalvoriaFuzzBytes bytes (input);
        // Declared after the bytes it is laid over, so it is destroyed before them.
        Message message;
        juce::uint16 offset = 0;
        // An empty vector may return null or non-null from data(), so empty input is passed as a
        // plain null pointer with size 0.
        message.KinitializeMessage (offset, bytes.empty() ? nullptr : bytes.data(), (juce::uint32) bytes.size());
        message.KgetMessageLength();
        message.KgetExtendedMessageLength();
        message.KvalidateMessageCRC();
        // The getters run whatever the checksum check returned, so they also meet corrupt frames.
        // They receive the private copy, not the input, because sizes and pointers must be
        // compared with the memory the message really lies over.
        getters (message, bytes);
    }

    void calvoriaFuzzReaders (const CalvoriaFuzzBytes& bytes)
    {
        const auto* frame = bytes.empty() ? nullptr : bytes.data();
        const auto held = (juce::uint32) bytes.size();
        // Bytes 1 and 2 hold the frame length, high byte first: 01 2C gives 300. Below three bytes
        // there is no length field to read, so 0 stands in.
        const juce::uint32 length = bytes.size() >= 3 ? (juce::uint32) ((bytes[1] << 8) | bytes[2]) : 0;

        // The service passes the frame length of a reply or the size of a datagram as n.
        for (const auto n : { length, held, held + 2, (juce::uint32) 0xFFFFFFFF })
        {
            // Here n is only a claim, while held is the true size. For 25 bytes whose length field
            // says 300, n runs through 300, 25, 27 and 4294967295. The last makes a bounds check
            // that adds to n wrap around.
            KCalvoriaMessage::KgetResultCode (frame, n, held);
            KCalvoriaMessage::KgetPayloadType (frame, n, held);
            KCalvoriaMessage::KgetDeviceID (frame, n, held);
            KCalvoriaCPUMessage::KgetCPUCommand (frame, n, held);
            KCalvoriaCPUMessage::KgetCPUPresetNumber (frame, n, held);
            KCalvoriaCPUMessage::KgetCPUPayloadSequence (frame, n, held);
        }
    }

    void calvoriaFuzzFrame (const CalvoriaFuzzBytes& bytes)
    {
        CalvoriaFuzzBytes copy (bytes);
        KCalvoriaMessage message;
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, copy.empty() ? nullptr : copy.data(), (juce::uint32) copy.size());
        message.KcalculateCRC();
        message.KcalculateExtendedCRC();
        message.KvalidateMessageCRC();
        message.KgetMessageLengthField();

        // Starts at 0, so the check below also holds if the call leaves the count untouched.
        juce::uint32 count = 0;
        message.KgetSendBuffer (count);
        calvoriaFuzzExpect (count <= message.KgetBufferSize());
    }

    // Each class is laid over the same input whatever message type the bytes announce, so each one
    // also meets frames meant for another.
    void calvoriaFuzzDSP (const CalvoriaFuzzBytes& input)
    {
        calvoriaFuzzLay<KCalvoriaDSPReadMessage> (input, [] (auto& m, auto&)
        {
            KDSPKelvanParameterID id;
            if (auto* payload = dynamic_cast<KCalvoriaDSPReadPayload*> (m.KgetPayload()))
                payload->KgetParameterID (&id);
        });

        calvoriaFuzzLay<KCalvoriaDSPWriteMessage> (input, [] (auto& m, auto&)
        {
            KDSPKelvanParameterID id;
            juce::uint32 value = 0;
            // The key is recomputed only after the getter reports success, when the identifier has
            // been read from the frame.
            if (m.KgetParameterValue (&id, value))
                id.KupdateParameterKey();
        });

        calvoriaFuzzLay<KCalvoriaDSPMultiReadMessage> (input, [] (auto& m, auto&) { m.KgetMessageLength(); });

        calvoriaFuzzLay<KCalvoriaDSPMultiWriteMessage> (input, [] (auto& m, auto& bytes)
        {
            const int count = m.KgetEntryCount();
            calvoriaFuzzExpect (count <= 70);
            // The entries follow 21 bytes and take 18 bytes each, so a count of 3 needs 75 bytes;
            // with 74 the message may not report 3. A count of 0 is exempt because the frame may
            // be shorter than 21 bytes.
            calvoriaFuzzExpect (count == 0 || 21 + 18 * (size_t) count <= bytes.size());

            KDSPKelvanParameterID id;
            juce::uint32 value = 0;
            // Runs one step beyond both ends of the largest valid range, 0 to 69. With a count of
            // 3, indices 0 to 2 must succeed, while -1 and 3 to 70 must be refused.
            for (int i = -1; i <= 70; ++i)
                calvoriaFuzzExpect (m.KgetEntry (i, &id, value) == (i >= 0 && i < count));

            // A reply buffer sized from what the frame's count announces.
            m.KresizeToCurrentLength();
        });
    }

    // Most results are ignored here, since the reads themselves are the test; only the device name
    // and the data load have a result that can be checked.
    void calvoriaFuzzCPU (const CalvoriaFuzzBytes& input)
    {
        calvoriaFuzzLay<KCalvoriaCPUCommandMessage> (input, [] (auto& m, auto&)
        {
            juce::uint16 command = 0, second = 0, third = 0;
            m.KreadCommand (command, second, third);
        });

        calvoriaFuzzLay<KCalvoriaCPUActionMessage> (input, [] (auto& m, auto&)
        {
            juce::uint8 code = 0;
            m.KgetActionCode (code);
        });

        calvoriaFuzzLay<KCalvoriaCPUDeviceNameMessage> (input, [] (auto& m, auto&)
        {
            juce::String name;
            // The limit counts UTF-8 bytes, not characters: 16 two-byte characters just fit.
            if (m.KgetDeviceName (name))
                calvoriaFuzzExpect (name.getNumBytesAsUTF8() <= 32);
        });

        calvoriaFuzzLay<KCalvoriaCPURTCMessage> (input, [] (auto& m, auto&)
        {
            juce::String clock;
            m.KgetClockText (clock);
        });

        calvoriaFuzzLay<KCalvoriaCPUSchematicInfoMessage> (input, [] (auto& m, auto&)
        {
            juce::uint32 size = 0;
            juce::String hash;
            m.KgetInfo (size, hash);
        });

        calvoriaFuzzLay<KCalvoriaCPUNetlistInfoMessage> (input, [] (auto& m, auto&)
        {
            juce::uint32 size = 0;
            juce::String hash;
            m.KgetInfo (size, hash);
        });

        calvoriaFuzzLay<KCalvoriaCPUFileInfoMessage> (input, [] (auto& m, auto&)
        {
            juce::uint32 size = 0;
            juce::String hash;
            m.KgetFileInfo (size, hash);
        });

        calvoriaFuzzLay<KCalvoriaCPUDeviceInfoMessage> (input, [] (auto& m, auto&)
        {
            KCalvoriaDeviceID record;
            m.KgetDeviceInfo (&record);
        });

        calvoriaFuzzLay<KCalvoriaCPUDevicePalidoInfoMessage> (input, [] (auto& m, auto&)
        {
            std::array<juce::String, KCalvoriaCPUDevicePalidoInfoPayload::kInfoTextCount> texts;
            KIPv4Bytes dns {};
            bool ntp = false;
            juce::String zone;
            m.KgetPalidoInfo (texts);
            m.KgetDNSAddress (dns);
            m.KgetTimeZone (ntp, zone);
        });

        calvoriaFuzzLay<KCalvoriaCPUPresetInfoMultiResponseMessage> (input, [] (auto& m, auto& bytes)
        {
            std::array<juce::uint8, 70> states {};
            std::array<juce::String, 70> names, hashes;
            // The first preset comes from the frame, as a misbehaving caller might take it.
            const int first = bytes.size() > 21 ? bytes[21] : 0;
            // The byte can be up to 255 but the arrays have 70 slots. Starting at 65, ten records
            // would reach slot 74, so the range check is left to the getter.
            m.KgetMultiPresetInfo (first, states, names, hashes);
            for (int k = 0; k < 10; ++k)
            {
                juce::uint8 state = 0;
                juce::String name, hash;
                // The record pointer is used without a null check, so this relies on records 0 to
                // 9 being available for any input, even an empty one.
                m.KgetRecord (k)->KgetPresetInfo (state, name, hash);
            }
        });

        calvoriaFuzzLay<KCalvoriaCPUPCDataLoadMessage> (input, [] (auto& m, auto& bytes)
        {
            juce::String name;
            const juce::uint8* data = nullptr;
            juce::uint32 size = 0;
            // The data pointer refers into the copied frame and is not owned here, so it is valid
            // only while that copy lives. Both ends are checked: in a 50-byte frame, data at
            // offset 40 may be at most 10 bytes long.
            if (m.KgetDataSizeAndBufferFromMessage (name, data, size))
                calvoriaFuzzExpect (data >= bytes.data() && data + size <= bytes.data() + bytes.size());
        });
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    // All four steps share this constant vector. Those that lay messages over it make their own
    // copies, so no step sees another's writes.
    const CalvoriaFuzzBytes bytes (input, input + inputSize);
    calvoriaFuzzReaders (bytes);
    calvoriaFuzzFrame (bytes);
    calvoriaFuzzDSP (bytes);
    calvoriaFuzzCPU (bytes);
    return 0;
}
