#pragma once

#include "dsp/KControlDSPData.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KDeviceLinkTable.h"
#include "model/modules/KCompilableComponent.h"
#include "pages/KControlBaseComponent.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"

#include <memory>

namespace KPagesTest
{
    /** A schematic module for the control tests: no IO buffers, and it can tell its listeners
        that all its values changed. */
    class KTestModule : public KCompilableComponent
    {
    public:
        juce::uint16 KgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        void KreleaseIOBuffer (int, juce::uint16) override {}
        juce::uint16 KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        juce::uint16 KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        int KgetParameterProcessorType (int) override { return 0; }

        using KCompilableComponent::knotifyAllValuesChanged;
    };

    /** Deletes what the online cases made process-wide: the proxies with their manager, the
        processor control data and the device links, and the pending release. */
    inline void KresetOnlineWorld()
    {
        KDSPProxyManager::KdeleteInstance();
        KControlDSPData::KdeleteInstance();
        KDeviceLinkTable::KdeleteInstance();
        KDSPProxy::KclearReleasePending();
    }

    /** An initialised control of the kind, with its limits, its one identifier and the
        definition or identifier view of that identifier bound. */
    inline std::unique_ptr<KControlBaseComponent> KmakeBoundControl (int kind, std::unique_ptr<KDSPParameterID> identifier,
                                                                   juce::int32 maximum = KControlBaseComponent::kUnsetMaximum,
                                                                   juce::int32 minimum = KControlBaseComponent::kUnsetMinimum,
                                                                   juce::int32 step = KControlBaseComponent::kUnsetStep)
    {
        auto control = std::make_unique<KControlBaseComponent>();
        control->KobjectInitialize();
        control->KsetParameterKind (kind);
        control->KsetMaximum (maximum);
        control->KsetMinimum (minimum);
        control->KsetStep (step);
        control->KappendDSPParameterID (std::move (identifier));
        control->KupdateDSPParameterCache();
        return control;
    }
}
