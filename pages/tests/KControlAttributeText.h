#pragma once

#include "pages/KControlBaseComponent.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace KPagesTest
{
    /** What the component chain writes for a control with nothing else set. */
    inline constexpr const char* kChainColours = " COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\"";

    /** An initialised control of the class with the object ID, read from the attributes of
        one COMPONENT element; fails the test when the read fails. */
    template <typename Control>
    std::unique_ptr<Control> KloadedControl (int objectID, const juce::String& attributes)
    {
        auto control = std::make_unique<Control>();
        control->KsetObjectID (objectID);
        control->KobjectInitialize();
        auto element = KTest::KparseXML ("<COMPONENT" + attributes + "/>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_TRUE (control->KloadXMLAttribute (*element)) << attributes;
        }
        return control;
    }

    /** The attributes a control writes after the component chain's colours. */
    inline juce::String KownAttributes (KControlBaseComponent& control)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (control.KsaveXMLAttribute (out, 0, 0));
        const auto text = out.toString();
        const int chain = text.indexOf (kChainColours);
        return chain < 0 ? text : text.substring (chain + (int) std::strlen (kChainColours));
    }
}
