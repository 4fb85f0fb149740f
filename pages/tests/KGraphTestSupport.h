#pragma once

#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "dsp/KDSPGraphControlInfo.h"
#include "pages/KControlGraphComponent.h"
#include "pages/tests/KPagesTestModule.h"

#include <memory>

namespace KPagesTest
{
    /** A graph record of the type on the module definition, of a module of its own (the first
        ID plus the type): every slot numbered (kinds 0 to 6 by parameter kind + 1, the fixed
        ones as a file gives them), so that only the type decides which kinds exist. */
    inline std::unique_ptr<KDSPGraphControlInfo> KmakeGraphRecord (int type, int bands, const juce::String& definitionName,
                                                                  juce::uint16 firstModuleID)
    {
        auto record = std::make_unique<KDSPGraphControlInfo>();
        record->KsetGraphType (type);
        record->KsetModuleID ((juce::uint16) (firstModuleID + type));
        record->KsetModuleDefinitionName (definitionName);
        record->KsetBandCount ((juce::uint8) bands);
        const juce::uint16 numbers[] = { 1, 2, 3, 4, 5, 6, 7, 0, 1, 3, 4, 6 };
        for (int kind = 0; kind < KControlGraphComponent::kNumGraphParameterKinds; ++kind)
            record->KsetParameterNumber (kind, numbers[kind]);
        return record;
    }

    /** A filter module whose editing attributes hold the graph's display settings. */
    struct KGraphSettingsModule : KTestModule
    {
        KComponentEditingAttributes* KgetEditingAttributes() override
        {
            if (KgetEditingAttributesObject() == nullptr)
                KsetEditingAttributes (std::make_unique<KDSPComponentEditingAttributes>());
            return KgetEditingAttributesObject();
        }
    };
}
