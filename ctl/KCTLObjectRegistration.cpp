#include "ctl/KCTLObjectRegistration.h"

#include "ctl/KCTLBinaryIOModuleComponent.h"
#include "ctl/KCTLCompilableUserDefinedComponent.h"
#include "ctl/KCTLFeedbackBlocks.h"
#include "ctl/KCTLLogicGateBlocks.h"
#include "ctl/KCTLLogicIOModuleComponent.h"
#include "ctl/KCTLNumericIOModuleComponent.h"
#include "ctl/KCTLStoreBlocks.h"
#include "model/KObjectFactory.h"

#include <map>

namespace
{
    constexpr int registrationFirstBlock = 800000;
    constexpr int registrationLastBlock = 800800;
    constexpr int registrationLuaBlock = 800800;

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
            { "KCTLAND____CComponent", registrationMake<KCTLAND____CComponent>() },
            { "KCTLOR_____CComponent", registrationMake<KCTLOR_____CComponent>() },
            { "KCTLNOT____CComponent", registrationMake<KCTLNOT____CComponent>() },
            { "KCTLXOR____CComponent", registrationMake<KCTLXOR____CComponent>() },
            { "KCTLLSTORE_CComponent", registrationMake<KCTLLSTORE_CComponent>() },
            { "KCTLNSTORE_CComponent", registrationMake<KCTLNSTORE_CComponent>() },
            { "KCTLBSTORE_CComponent", registrationMake<KCTLBSTORE_CComponent>() },
            { "KCTLLFB____CComponent", registrationMake<KCTLLFB____CComponent>() },
            { "KCTLNFB____CComponent", registrationMake<KCTLNFB____CComponent>() },
            { "KCTLBFB____CComponent", registrationMake<KCTLBFB____CComponent>() },
        };
    }

    /** A row whose class is not built yet makes a block of its base with the frame's
        defaults, so that projects holding it load, save and compile unchanged. */
    KObjectConstructor registrationPendingBlock (int objectID)
    {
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
