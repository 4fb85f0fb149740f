/*
 * Fills the object factory with constructors for the control-logic rows of the object ID table.
 * The table decides what is registered: each row inside the block range is looked up by class name
 * in a map of the built classes, and a row without an entry gets a constructor for the plain base
 * block instead. The map is only a lookup aid, built for the one call and dropped afterwards.
 */
#include "ctl/KCTLObjectRegistration.h"

#include "ctl/KCTLBTCPIN_CComponent.h"
#include "ctl/KCTLBTCPOUTCComponent.h"
#include "ctl/KCTLBUDPIN_CComponent.h"
#include "ctl/KCTLBUDPIO_CComponent.h"
#include "ctl/KCTLBUDPOUTCComponent.h"
#include "ctl/KCTLBinaryIOModuleComponent.h"
#include "ctl/KCTLByteStreamConversionBlocks.h"
#include "ctl/KCTLByteStreamFlowBlocks.h"
#include "ctl/KCTLByteStreamValueBlocks.h"
#include "ctl/KCTLLDELAY_CComponent.h"
#include "ctl/KCTLLFLICK_CComponent.h"
#include "ctl/KCTLLFLIPF_CComponent.h"
#include "ctl/KCTLLTIMER_CComponent.h"
#include "ctl/KCTLLTRIG__CComponent.h"
#include "ctl/KCTLFeedbackBlocks.h"
#include "ctl/KCTLLogicGateBlocks.h"
#include "ctl/KCTLLogicIOModuleComponent.h"
#include "ctl/KCTLNADD___CComponent.h"
#include "ctl/KCTLNBUFFERCComponent.h"
#include "ctl/KCTLNCONST_CComponent.h"
#include "ctl/KCTLNDELAY_CComponent.h"
#include "ctl/KCTLNDIV___CComponent.h"
#include "ctl/KCTLNIF____CComponent.h"
#include "ctl/KCTLNINC___CComponent.h"
#include "ctl/KCTLNINSEL_CComponent.h"
#include "ctl/KCTLNMULT__CComponent.h"
#include "ctl/KCTLNOUTSELCComponent.h"
#include "ctl/KCTLNQUEUE_CComponent.h"
#include "ctl/KCTLNRCONV_CComponent.h"
#include "ctl/KCTLNSUB___CComponent.h"
#include "ctl/KCTLNumericIOModuleComponent.h"
#include "ctl/KCTLUIBTN__CComponent.h"
#include "ctl/KCTLUIMBTN_CComponent.h"
#include "ctl/KCTLUIRBTN_CComponent.h"
#include "ctl/KCTLUISLID_CComponent.h"
#include "ctl/KCTLULUA___CComponent.h"
#include "ctl/KCTLStoreBlocks.h"
#include "ctl/KCTLValueConversionBlocks.h"
#include "model/KObjectFactory.h"

#include <map>

namespace
{
    // Both limits are inclusive and are compared with a row's first and last ID.
    constexpr int registrationFirstBlock = 800000;
    constexpr int registrationLastBlock = 800800;

    // Makes the constructor for one block class. The class needs an accessible default constructor
    // and must not be abstract, or the instantiation fails to compile.
    template <typename Block>
    KObjectConstructor registrationMake()
    {
        // The argument is ignored and nothing is captured, so the constructor depends on no state
        // and can outlive the map it came from. Each call makes a new block, owned by the caller
        // through the returned pointer.
        return [] (void*) { return std::make_unique<Block>(); };
    }

    /** The block classes that are built, by their class name in the object ID table. Each
        block class adds its line here. */
    std::map<juce::String, KObjectConstructor> registrationBuiltBlocks()
    {
        // A key has to equal the table's class name character for character, underscores and case
        // included. A mistyped key still compiles, but its row is then not found and silently gets
        // the base block, while the entry itself is never used. Should a key appear twice, the map
        // keeps the first entry and ignores the later one. The order of the lines has no effect on
        // the lookup.
        return {
            { "KCTLLogicIOModuleComponent", registrationMake<KCTLLogicIOModuleComponent>() },
            { "KCTLNumericIOModuleComponent", registrationMake<KCTLNumericIOModuleComponent>() },
            { "KCTLBTCPIN_CComponent", registrationMake<KCTLBTCPIN_CComponent>() },
            { "KCTLBUDPIN_CComponent", registrationMake<KCTLBUDPIN_CComponent>() },
            { "KCTLBTCPOUTCComponent", registrationMake<KCTLBTCPOUTCComponent>() },
            { "KCTLBUDPOUTCComponent", registrationMake<KCTLBUDPOUTCComponent>() },
            { "KCTLBinaryIOModuleComponent", registrationMake<KCTLBinaryIOModuleComponent>() },
            { "KCTLBUDPIO_CComponent", registrationMake<KCTLBUDPIO_CComponent>() },
            { "KCTLNCONST_CComponent", registrationMake<KCTLNCONST_CComponent>() },
            { "KCTLNRCONV_CComponent", registrationMake<KCTLNRCONV_CComponent>() },
            { "KCTLNIF____CComponent", registrationMake<KCTLNIF____CComponent>() },
            { "KCTLNDELAY_CComponent", registrationMake<KCTLNDELAY_CComponent>() },
            { "KCTLNADD___CComponent", registrationMake<KCTLNADD___CComponent>() },
            { "KCTLNSUB___CComponent", registrationMake<KCTLNSUB___CComponent>() },
            { "KCTLNMULT__CComponent", registrationMake<KCTLNMULT__CComponent>() },
            { "KCTLNDIV___CComponent", registrationMake<KCTLNDIV___CComponent>() },
            { "KCTLNINC___CComponent", registrationMake<KCTLNINC___CComponent>() },
            { "KCTLNBUFFERCComponent", registrationMake<KCTLNBUFFERCComponent>() },
            { "KCTLNINSEL_CComponent", registrationMake<KCTLNINSEL_CComponent>() },
            { "KCTLNOUTSELCComponent", registrationMake<KCTLNOUTSELCComponent>() },
            { "KCTLNQUEUE_CComponent", registrationMake<KCTLNQUEUE_CComponent>() },
            { "KCTLLDELAY_CComponent", registrationMake<KCTLLDELAY_CComponent>() },
            { "KCTLLTIMER_CComponent", registrationMake<KCTLLTIMER_CComponent>() },
            { "KCTLLTRIG__CComponent", registrationMake<KCTLLTRIG__CComponent>() },
            { "KCTLLFLICK_CComponent", registrationMake<KCTLLFLICK_CComponent>() },
            { "KCTLLFLIPF_CComponent", registrationMake<KCTLLFLIPF_CComponent>() },
            { "KCTLUIBTN__CComponent", registrationMake<KCTLUIBTN__CComponent>() },
            { "KCTLUISLID_CComponent", registrationMake<KCTLUISLID_CComponent>() },
            { "KCTLUIMBTN_CComponent", registrationMake<KCTLUIMBTN_CComponent>() },
            { "KCTLUIRBTN_CComponent", registrationMake<KCTLUIRBTN_CComponent>() },
            { "KCTLULUA___CComponent", registrationMake<KCTLULUA___CComponent>() },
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
    KObjectConstructor registrationPendingBlock()
    {
        // This needs the base class to stay concrete and default constructible; a pure virtual
        // method added to it would stop this line from compiling.
        return registrationMake<KCTLCompilableComponent>();
    }
}

namespace KObjectFactory
{
    // Goes through the table rather than the map, so a class listed above without a row in the
    // range is not registered.
    void KregisterControlLogicObjects()
    {
        // Built once ahead of the loop, since every call of the function makes the whole map
        // again.
        const auto built = registrationBuiltBlocks();

        for (const auto& row : KObjectIDTable::KgetRows())
        {
            // A row has to lie wholly inside the range. One from 800000 to 800800 passes, while
            // one from 799990 to 800010 is skipped although it overlaps, because its first ID is
            // too low.
            if (row.first < registrationFirstBlock || row.last > registrationLastBlock)
                continue;

            // A row named KCTLNumericIOModuleComponent, for instance, finds its entry and gets
            // that class's constructor. The constructor is registered under the row's class name
            // in both cases, so a block made from the base class is still reached by the name of
            // the class it stands in for. The conditional yields a copy, which leaves the map's
            // own entry untouched.
            const auto found = built.find (row.className);
            KregisterConstructor (row.className, found != built.end() ? found->second : registrationPendingBlock());
        }
    }
}
