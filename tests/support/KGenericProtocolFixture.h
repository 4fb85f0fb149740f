#pragma once

#include "definitions/KGenericProtocolDefinition.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace KTest
{
    /** A generic protocol (2000101) whose message 3 looks its values up in value table 1 and
        message 4 in none; a test installs it with KScopedDefinition in the generic-protocol
        library. Fails the test when it does not load. */
    inline std::unique_ptr<KGenericProtocolDefinition> KmakeTableProtocol()
    {
        auto protocol = std::make_unique<KGenericProtocolDefinition>();
        const auto element = KparseXML (
            R"(<DEFINITION ID="2000101" NAME="Scaler" MANUFACTURER="Acme" REMOTE_PORT="5000" TRANSPORT="0" FRAME_TYPE="4">)"
            R"(<VALUE_TABLE TABLE_ID="1" NUM_DECIMAL="0"><ENTRY DSP="0" UI="0" DS="Off"></ENTRY><ENTRY DSP="1" UI="1" DS="On"></ENTRY></VALUE_TABLE>)"
            R"(<MSG ID="3" NAME="Set" DESC="" LOOKUP_TABLE="1" IN_OUT="0"><FIELD ID="0" WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="02"></FIELD></MSG>)"
            R"(<MSG ID="4" NAME="Ask" DESC="" IN_OUT="0"><FIELD ID="0" WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="03"></FIELD></MSG>)"
            R"(</DEFINITION>)");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_NE (0, protocol->KloadXML (element.get()));
        }
        return protocol;
    }
}
