/*
 * Sets up and takes down the surroundings in which block tests run. The constructor installs the
 * compiled-in definitions before it initialises the schematic, since blocks can be made only from
 * installed definitions. Blocks are then given counts, points and an ID, and those that links are
 * to join are handed to the schematic. Teardown runs the other way round, blocks before
 * definitions.
 */
#include "ctl/tests/KCTLBlockWorld.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionXmlReading.h"
#include "model/io/KIO.h"

namespace KCTLTest
{
    KBlockWorld::KBlockWorld (int logLevel) : log (logLevel)
    {
        kinstallDefinitions();
        schematic.KobjectInitialize();
    }

    // The ASSERT macros need a function that returns void, so this work cannot sit in the
    // constructor. A failed one leaves only this method, and the constructor carries on.
    void KBlockWorld::kinstallDefinitions()
    {
        // Each definition of the compiled-in document as a scoped definition, so that the CTL
        // library is emptied again with the world, as every scoped definition is.
        juce::String parseError;
        const auto document = KDefinitionXml::KparseDocument (KUtility::KgetDefinitionDocumentText ("KelvanCTLComponentConf_xml"),
                                                              parseError);
        ASSERT_NE (nullptr, document) << parseError;

        for (auto* library : document->getChildWithTagNameIterator ("LIBRARY"))
        {
            for (auto* element : library->getChildWithTagNameIterator ("DEFINITION"))
            {
                auto definition = std::make_unique<KDSPModuleDefinition>();
                ASSERT_NE (0, definition->KloadXML (element));
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_CTL, std::move (definition)));
            }
        }
    }

    KBlockWorld::~KBlockWorld()
    {
        // The schematic's blocks first, while their definitions are installed.
        schematic.KremoveAllChildren();

        // Removes the definitions in reverse order of installation, which the vector's own
        // destructor does not promise.
        while (! definitions.empty())
            definitions.pop_back();
    }

    void KBlockWorld::kprepare (KCTLCompilableComponent& block, int numIn, int numOut, juce::uint16 componentID)
    {
        // The counts go in before the points are built from them; a negative count leaves the
        // definition's choice in place.
        if (numIn >= 0)
            block.KsetNumInputs (numIn);
        if (numOut >= 0)
            block.KsetNumOutputs (numOut);

        EXPECT_TRUE (block.KreConstructIOPointsFromDefinition()) << block.KgetModuleDefinitionName();
        block.KsetComponentID (componentID);
    }
}

namespace KCTLTest
{
    void KBlockWorld::kadopt (KCTLCompilableComponent& block)
    {
        block.KsetParent (&schematic);
        schematic.KaddChild (&block);
        block.KsetOwnerComponent (&schematic);
    }

    KLink* KBlockWorld::Kconnect (KCTLCompilableComponent& source, int output, KCTLCompilableComponent& destination, int input)
    {
        auto* point = source.KgetOutputPoint (output);
        EXPECT_NE (nullptr, point) << "output " << output;
        if (point == nullptr)
            return nullptr;

        auto* link = point->KcreateNewOutputLink (source.KBaseObject::KgetComponentID(), output, destination.KBaseObject::KgetComponentID(), input);
        EXPECT_NE (nullptr, link);
        return link;
    }
}
