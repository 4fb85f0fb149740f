#include "ctl/KCTLObjectRegistration.h"

#include "ctl/KCTLBinaryIOModuleComponent.h"
#include "ctl/KCTLByteStreamConversionBlocks.h"
#include "ctl/KCTLByteStreamFlowBlocks.h"
#include "ctl/KCTLByteStreamValueBlocks.h"
#include "ctl/KCTLCompilableUserDefinedComponent.h"
#include "ctl/KCTLFeedbackModuleComponent.h"
#include "ctl/KCTLLogicIOModuleComponent.h"
#include "ctl/KCTLNumericIOModuleComponent.h"
#include "ctl/KCTLValueConversionBlocks.h"
#include "model/KObjectFactory.h"

#include <map>

namespace
{
    constexpr int registrationFirstBlock = 800000;
    constexpr int registrationLastBlock = 800800;
    constexpr int registrationFirstFeedback = 800600;
    constexpr int registrationLastFeedback = 800602;
    constexpr int registrationLuaBlock = 800800;

    /** Until its own class is built, a feedback row is a feedback block whose feedback pass
        does nothing, so that loops through it stay allowed and projects keep it. */
    class RegistrationPendingFeedbackBlock : public KCTLFeedbackModuleComponent
    {
    public:
        void KprocessFeedback (const KCTLValueTable&, KCTLFlagTable&, KCTLFlagTable&, juce::uint32, KCTLTargetList&,
                               juce::StringArray&) override
        {
        }
    };

    template <typename Block>
    KObjectConstructor registrationMake()
    {
        return [] (void*) { return std::make_unique<Block>(); };
    }

    /** The block classes that are built, by their class name in the object ID table. Each
        block class adds its line here. */
    std::map<juce::String, KObjectConstructor> registrationBuiltBlocks()
    {
        return {
            { "KCTLLogicIOModuleComponent", registrationMake<KCTLLogicIOModuleComponent>() },
            { "KCTLNumericIOModuleComponent", registrationMake<KCTLNumericIOModuleComponent>() },
            { "KCTLBinaryIOModuleComponent", registrationMake<KCTLBinaryIOModuleComponent>() },
            { "KCTLBCONST_CComponent", registrationMake<KCTLBCONST_CComponent>() },
            { "KCTLBEXTRA_CComponent", registrationMake<KCTLBEXTRA_CComponent>() },
            { "KCTLBEXVAR_CComponent", registrationMake<KCTLBEXVAR_CComponent>() },
            { "KCTLBCOMB__CComponent", registrationMake<KCTLBCOMB__CComponent>() },
            { "KCTLBIF____CComponent", registrationMake<KCTLBIF____CComponent>() },
            { "KCTLBDELAY_CComponent", registrationMake<KCTLBDELAY_CComponent>() },
            { "KCTLBBUFFERCComponent", registrationMake<KCTLBBUFFERCComponent>() },
            { "KCTLBQUEUE_CComponent", registrationMake<KCTLBQUEUE_CComponent>() },
            { "KCTLBINSEL_CComponent", registrationMake<KCTLBINSEL_CComponent>() },
            { "KCTLBOUTSELCComponent", registrationMake<KCTLBOUTSELCComponent>() },
            { "KCTLLTON___CComponent", registrationMake<KCTLLTON___CComponent>() },
            { "KCTLLTOB___CComponent", registrationMake<KCTLLTOB___CComponent>() },
            { "KCTLNTOL___CComponent", registrationMake<KCTLNTOL___CComponent>() },
            { "KCTLNTOB___CComponent", registrationMake<KCTLNTOB___CComponent>() },
            { "KCTLNTOBS__CComponent", registrationMake<KCTLNTOBS__CComponent>() },
            { "KCTLBTOL___CComponent", registrationMake<KCTLBTOL___CComponent>() },
            { "KCTLBTON___CComponent", registrationMake<KCTLBTON___CComponent>() },
            { "KCTLBSTON__CComponent", registrationMake<KCTLBSTON__CComponent>() },
        };
    }

    /** A row whose class is not built yet makes a block of its base with the frame's
        defaults, so that projects holding it load, save and compile unchanged. */
    KObjectConstructor registrationPendingBlock (int objectID)
    {
        if (objectID >= registrationFirstFeedback && objectID <= registrationLastFeedback)
            return registrationMake<RegistrationPendingFeedbackBlock>();

        if (objectID == registrationLuaBlock)
            return registrationMake<KCTLCompilableUserDefinedComponent>();

        return registrationMake<KCTLCompilableComponent>();
    }
}

namespace KObjectFactory
{
    void KregisterControlLogicObjects()
    {
        const auto built = registrationBuiltBlocks();

        for (const auto& row : KObjectIDTable::KgetRows())
        {
            if (row.first < registrationFirstBlock || row.last > registrationLastBlock)
                continue;

            const auto found = built.find (row.className);
            KregisterConstructor (row.className, found != built.end() ? found->second : registrationPendingBlock (row.first));
        }
    }
}
