/*
 * Lists the compiled-in definition documents with their expected sizes and loads them all into one
 * manager that a test suite shares. The constructor walks the table in order and stores the IDs
 * each document added under the index of its row. The suite hooks create and drop that load, and
 * SetUp fails a test when a document did not load.
 */
#include "definitions/tests/KCompiledInLibraries.h"


namespace KTest
{
    const std::vector<KCompiledInDocument>& KgetCompiledInDocuments()
    {
        // Row order is both load order and the index into documentIDs. Count and ID bounds are
        // separate facts because ranges can have gaps: 200000 to 200238 spans 239 IDs, but that
        // row expects 214.
        static const std::vector<KCompiledInDocument> documents {
            { "KelvanIOConf_xml", K_LIBRARY_IO, 26, 80000, 280021 },
            { "KelvanLinkConf_xml", K_LIBRARY_LINK, 22, 90000, 290017 },
            { "KelvanDeviceModelComponentConf_xml", K_LIBRARY_DEVICE_MODEL, 90, 240000, 320011 },
            { "KelvanDeviceProcessorConf_xml", K_LIBRARY_DEVICE_PROCESSOR, 18, 610000, 610017 },
            { "KelvanIOBoardConf_xml", K_LIBRARY_IO_BOARD, 176, 600000, 601097 },
            { "KelvanControlComponentConf_xml", K_LIBRARY_CONTROL, 39, 112000, 120000 },
            { "KelvanContainerConf_xml", K_LIBRARY_CONTAINER, 42, 78100, 231002 },
            { "KelvanEditorConf_xml", K_LIBRARY_EDITOR, 22, 220000, 220021 },
            { "KelvanMiniPanelConf_xml", K_LIBRARY_MINI_PANEL, 6, 210000, 210005 },
            { "KelvanAWDSPComponentConf_xml", K_LIBRARY_AW_DSP, 3, 2057, 2155 },
            { "KelvanDSPComponentConf_xml", K_LIBRARY_DSP, 154, 1, 66000 },
            { "KelvanCTLComponentConf_xml", K_LIBRARY_CTL, 60, 800000, 850000 },
            { "KelvanSystemComponentConf_xml", K_LIBRARY_SYSTEM_COMPONENT, 72, 70000, 78000 },
            { "KelvanCalvoriaDeviceComponentConf_xml", K_LIBRARY_CALVORIA_DEVICE, 214, 200000, 200238 },
            // Ten models, the compact text-protocol processor (701010) that the schematic
            // templates name (no other device document is open to it, and a site compiles for
            // it) and the card frame (701034) whose slots and Dante option card the engineer
            // chooses: no other document holds a card-configurable processor.
            { "KelvanPembraDeviceComponentConf_xml", K_LIBRARY_PEMBRA_DEVICE, 12, 701010, 702222 },
            { "Kelvan3rdPartyDeviceConf_xml", K_LIBRARY_PEMBRA_DEVICE, 246, 900001, 1004400 },
            { "Kelvan3rdPartyControlComponentConf_xml", K_LIBRARY_THIRD_PARTY_CONTROL, 4, 115000, 115003 },
            { "KelvanGenericControlComponentConf_xml", K_LIBRARY_GENERIC_CONTROL, 7, 116000, 116006 },
            { "KelvanGenericProtocolConf_xml", K_LIBRARY_GENERIC_PROTOCOL, 38, 2000000, 2000038 },
        };
        return documents;
    }

    KCompiledInLibraries::KCompiledInLibraries()
    {
        for (const auto& document : KgetCompiledInDocuments())
        {
            auto& library = manager.KgetLibrary (document.library);
            // This is a copy, so the load below cannot change it.
            const auto before = library.KgetDefinitionIDList();

            // A failed load clears the flag but does not end the loop, so documentIDs still gets
            // one entry per row and the indexes stay aligned.
            if (! library.KloadLibraryXML (document.resourceName))
                loadedAll = false;

            // Two documents fill the device library; each keeps the IDs it added.
            auto added = library.KgetDefinitionIDList();
            // For Kelvan3rdPartyDeviceConf_xml, the 12 IDs expected from the row above are taken
            // out, which leaves its own 246.
            added.removeValuesIn (before);
            documentIDs.push_back (added);
        }
    }

    std::unique_ptr<KCompiledInLibraries> KCompiledInLibrariesTest::libraries;

    void KCompiledInLibrariesTest::SetUpTestSuite() { libraries = std::make_unique<KCompiledInLibraries>(); }

    void KCompiledInLibrariesTest::TearDownTestSuite() { libraries.reset(); }

    // A fatal failure in SetUp skips the test body, so tests can call manager() without checking
    // the pointer themselves.
    void KCompiledInLibrariesTest::SetUp() { ASSERT_TRUE (libraries != nullptr && libraries->KloadedAll()); }

    KDefinitionLibraryManager& KCompiledInLibrariesTest::manager() { return libraries->KgetManager(); }
}
