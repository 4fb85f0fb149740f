#pragma once

#include "GenericTestSupport.h"
#include "dsp/KDSPGenericParameterID.h"
#include "thirdparty/KGenericMessage.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericStringToValueTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// What the message engine tests share: messages described as the protocol file gives them,
// identifiers with typed entries and bytes written as hexadecimal text.
namespace KGenericMessageTest
{
    using Bytes = std::vector<juce::uint8>;

    /** The bytes of a text of hexadecimal pairs separated by spaces ("12 34"). */
    inline Bytes KbytesOfHex (const juce::String& hex)
    {
        Bytes bytes;
        for (const auto& token : juce::StringArray::fromTokens (hex, " ", ""))
            if (token.isNotEmpty())
                bytes.push_back ((juce::uint8) token.getHexValue32());
        return bytes;
    }

    /** The bytes as lower-case hexadecimal pairs separated by spaces. */
    inline juce::String KhexOf (const juce::uint8* bytes, juce::uint32 length)
    {
        juce::StringArray pairs;
        for (juce::uint32 i = 0; i < length; ++i)
            pairs.add (juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2));
        return pairs.joinIntoString (" ");
    }

    inline juce::String KhexOf (const Bytes& bytes)
    {
        return KhexOf (bytes.data(), (juce::uint32) bytes.size());
    }

    inline Bytes KbytesOfText (const char* text)
    {
        return Bytes (text, text + std::strlen (text));
    }

    /** A message description read from a MSG element with the given children (FIELD and
        PROCESS_PROXY elements); its text fields look their tables up in the map when given. */
    inline std::unique_ptr<KGenericMessageDescription> KmessageOf (const juce::String& children,
                                                                   const KGenericStringTableMap* stringTables = nullptr)
    {
        auto message = KGenericTest::KloadedRecord<KGenericMessageDescription, int> ("<MSG ID=\"1\" NAME=\"m\">" + children + "</MSG>");
        if (stringTables != nullptr)
            message->KresolveStringLookupTables (*stringTables);
        return message;
    }

    /** The string tables of a protocol with one table read from its element text. */
    inline std::unique_ptr<KGenericStringTableMap> KstringTablesOf (const juce::String& tableXml)
    {
        auto tables = std::make_unique<KGenericStringTableMap>();
        auto table = KGenericTest::KloadedRecord<KGenericStringToValueTable> (tableXml);
        const int id = table->KgetTableID();
        tables->Kadd (id, std::move (table));
        return tables;
    }

    /** An identifier without entries whose values carry the number of decimal places. */
    inline std::unique_ptr<KDSPGenericParameterID> KidentifierWithDecimals (int decimals)
    {
        auto id = std::make_unique<KDSPGenericParameterID>();
        if (auto element = KGenericTest::KparseElement ("<GENERIC_CONTROL DSP_DECIMAL=\"" + juce::String (decimals) + "\"/>"))
            id->KloadDSPParamXMLAttribute (*element);
        return id;
    }

    /** What the sources of a load are, besides the identifier. */
    struct KSources
    {
        juce::var value;
        juce::var udpPort;
        juce::uint32 sequenceCounter = 0;
        bool withProxyValues = false;
        juce::Array<juce::var> proxyValues;
    };

    /** The message generated from the sources: initialise, load (which must succeed) and
        generate. The counter in the sources moves on as the load moves it. */
    inline Bytes KgenerateBytes (const KGenericMessageDescription& description, const KDSPGenericParameterID& id, KSources& sources)
    {
        KGenericMessage message;
        message.KinitializeMessage (&description);
        EXPECT_TRUE (message.KloadMessageParamID (&id, sources.withProxyValues ? &sources.proxyValues : nullptr,
                                                  sources.value, sources.udpPort, sources.sequenceCounter));
        juce::uint32 length = 99;
        const auto returned = message.KgenerateMessageBuffer (length);
        EXPECT_EQ (returned, length);
        juce::uint32 held = 0;
        const auto* buffer = message.KgetGeneratedBuffer (held);
        EXPECT_EQ (length, held);
        return Bytes (buffer, buffer + held);
    }

    /** The stored value of a field after the last load or interpretation, as hexadecimal
        text; "none" when the field has no value. */
    inline juce::String KfieldValueHex (const KGenericMessage& message, int field)
    {
        const juce::uint8* bytes = nullptr;
        juce::uint32 length = 0;
        return message.KgetFieldValue (field, bytes, length) ? KhexOf (bytes, length) : juce::String ("none");
    }
}
