#pragma once

#include "ctl/KCTLCompilableComponent.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "project/KControlSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** The small world a block test builds blocks in: the core's classes registered (the
    constructors of the object ID table's classes as they were are put back afterwards), the
    compiled-in block definitions (KelvanCTLComponentConf_xml) in the process-wide CTL library
    for the world's lifetime, a log capture and a control schematic. Blocks are made as the
    control-schematic editor makes them: through the factory, with their counts set and points
    built; blocks that links join live in the schematic. */
namespace KCTLTest
{
    class KBlockWorld
    {
    public:
        /** Registers the core's classes, installs the block definitions and captures the log
            from the given level down. */
        explicit KBlockWorld (int logLevel = K_LOG_ERROR);
        ~KBlockWorld();

        /** A block of the object type made through the factory (its KobjectInitialize has
            run), with NUM_IN and NUM_OUT set (a count below 0 keeps the definition's first
            choice), its points built and its component ID set; null, with a test failure,
            when the factory makes nothing or no T. */
        template <typename T = KCTLCompilableComponent>
        std::unique_ptr<T> KmakeBlock (int objectID, int numIn = -1, int numOut = -1, juce::uint16 componentID = 12)
        {
            auto block = KObjectFactory::KcreateObjectAs<T> (objectID, nullptr, nullptr);
            EXPECT_NE (nullptr, block) << "object type " << objectID;
            if (block != nullptr)
                kprepare (*block, numIn, numOut, componentID);
            return block;
        }

        /** A block of the object type read from an element given as text; null, with a test
            failure, when it cannot be made. The load's result is checked against expectLoad. */
        template <typename T = KCTLCompilableComponent>
        std::unique_ptr<T> KloadBlock (const juce::String& xml, bool expectLoad = true)
        {
            auto element = KTest::KparseXML (xml);
            if (element == nullptr)
                return nullptr;

            auto block = KObjectFactory::KcreateObjectAs<T> (element->getIntAttribute ("DEF_ID"), nullptr, nullptr);
            EXPECT_NE (nullptr, block) << xml;
            if (block != nullptr)
            {
                EXPECT_EQ (expectLoad, block->KloadXML (*element)) << xml;
            }
            return block;
        }

        /** A block made as KmakeBlock makes it, taken into the schematic (which gives it a
            free component ID and owns it). */
        template <typename T = KCTLCompilableComponent>
        T* KaddBlock (int objectID, int numIn = -1, int numOut = -1)
        {
            auto block = KmakeBlock<T> (objectID, numIn, numOut, 0);
            if (block == nullptr)
                return nullptr;

            auto* added = block.release();
            kadopt (*added);
            return added;
        }

        /** A link from an output of one block of the schematic to an input of another, made
            as the editor makes it; null, with a test failure, when it cannot be made. */
        KLink* Kconnect (KCTLCompilableComponent& source, int output, KCTLCompilableComponent& destination, int input);

        KTest::KLogCapture log;

    private:
        void kinstallDefinitions();
        void kadopt (KCTLCompilableComponent& block);

        void kprepare (KCTLCompilableComponent& block, int numIn, int numOut, juce::uint16 componentID);

        KTest::KScopedCoreObjects coreObjects;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;

    public:
        /** Declared last: its blocks go before their definitions. */
        KControlSchematicContainer schematic;

    private:
        JUCE_DECLARE_NON_COPYABLE (KBlockWorld)
    };
}
