#include "bench/KBench.h"
#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "definitions/KDSPModuleDefinition.h"
#include "devices/KPembraDSPDevice.h"
#include "dsp/KUniqueName.h"
#include "startup/KCoreObjectRegistration.h"
#include "project/KProjectContainer.h"
#include "ui/dialogs/KConsole3rdPartyControlManagerDialog.h"

#include <vector>

// Benchmark "thirdparty-manager": opening the 3rd-party control manager on a project of 20
// processors holding 5,000 named controls (collecting the rows and the first paint), and
// handing every row to the workbook writer (median of 10 each). The workbook itself is not
// written here: the writer only keeps the rows.
namespace
{
    // 20 processors x 10 modules x 25 entries give the 5,000 entries that the registration text
    // names as a literal, so the text has to follow any change here.
    constexpr int kProcessors = 20;
    constexpr int kModulesPerProcessor = 10;
    constexpr int kEntriesPerModule = 25;
    constexpr int kRuns = 10;

    /** A processor whose modules are bare 3rd-party lists. */
    struct BenchProcessor : KPembraDSPDevice
    {
        struct Module
        {
            juce::uint16 id = 0;
            juce::String name;
            KDSP3rdPartyControlList list;
        };

        // One counter variable passes through the lists of all modules of this processor, and it
        // starts again at zero with each call.
        void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& table) override
        {
            juce::uint32 counter = 0;
            for (auto& module : modules)
                module->list.KcollectConfigs (table, counter, KgetComponentID(), KgetName(), module->id, module->name, definition);
        }

        // Held by pointer so that a module and its list keep their address when the vector grows.
        std::vector<std::unique_ptr<Module>> modules;
        // Not owned. It points at a local of runThirdPartyManager that is declared before the
        // project and so outlives it.
        const KDSPModuleDefinition* definition = nullptr;
        KUniqueName names;
        int count = 0;
    };

    struct KeepingWriter : K3rdPartyControlListWriter
    {
        bool Kprepare3rdPartyTempDocument (const juce::String&, const juce::String&, const juce::String&) override { return true; }
        bool KwriteControlRow (const juce::StringArray& texts) override { rows.add (texts.joinIntoString (",")); return true; }
        bool Kgenerate3rdPartyExcelFile (const juce::File&) override { return false; }
        juce::StringArray rows;
    };

    int runThirdPartyManager (const juce::StringArray&)
    {
        const juce::String name ("thirdparty-manager");
        KObjectFactory::KregisterCoreObjects();

        KDSPModuleDefinition definition;
        const auto element = juce::parseXML (R"(<DEFINITION ID="41" NAME="GAIN_0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
            <DSP_PARAMETER ID="1" NAME="Level" VT="0" D_MIN="-800" D_MAX="120" PRECISION="1" THIRD_TYPE="3" THIRD_INC="TRUE"/>
          </DEFINITION>)");
        if (element == nullptr || definition.KloadXML (element.get()) == 0)
            return 1;

        // Declared after the definition, so it is destroyed first and no processor is left
        // pointing at a dead definition.
        KProjectContainer project;
        int total = 0;
        for (int p = 0; p < kProcessors; ++p)
        {
            auto processor = std::make_unique<BenchProcessor>();
            processor->KsetName ("Processor " + juce::String (p + 1));
            processor->definition = &definition;
            for (int m = 0; m < kModulesPerProcessor; ++m)
            {
                auto module = std::make_unique<BenchProcessor::Module>();
                module->id = (juce::uint16) (m + 10);
                // The names count down while the ids count up: id 10 is "Gain 10" and id 19 is
                // "Gain 1", so order by name differs from order by id.
                module->name = "Gain " + juce::String (kModulesPerProcessor - m);
                module->list.KsetMaxConfig (1000);
                for (int e = 0; e < kEntriesPerModule; ++e)
                {
                    // The key is different for each entry of a module. Entry 17 has 17 % 16 = 1
                    // and 17 / 16 = 1, which gives 0x00010101.
                    const auto key = (juce::uint32) (e % 16) << 16 | (juce::uint32) (e / 16) << 8 | 1u;
                    module->list.KsetConfig (key, "P" + juce::String (p) + "_M" + juce::String (m) + "_E" + juce::String (e),
                                             processor->names, processor->count);
                    ++total;
                }
                processor->modules.push_back (std::move (module));
            }
            // The reference is taken first because release() empties the unique_ptr, and the
            // processor is still needed to set its id.
            auto& placed = *processor;
            project.KaddChild (processor.release());
            placed.KsetComponentID ((juce::uint16) (100 + p));
        }

        auto* dialog = KConsole3rdPartyControlManagerDialog::KgetInstance();
        auto& screen = dialog->KgetScreen();
        screen.KsetWriterFactory ([] { return std::make_unique<KeepingWriter>(); });

        std::vector<double> opens, exports;
        for (int run = 0; run < kRuns; ++run)
        {
            opens.push_back (KBench::KtimeMilliseconds ([&]
            {
                KConsole3rdPartyControlManagerScreen::KsetProject (&project);
                // The snapshot paints the whole dialog into an image at once, so the paint falls
                // inside the timed section and not in a later message.
                dialog->createComponentSnapshot (dialog->getLocalBounds());
            }));
            // Without a dialog handler the save chooser answers "cancelled" at once.
            exports.push_back (KBench::KtimeMilliseconds ([&] { screen.KexportRows(); }));
        }
        // Has to be read before the project is taken away from the screen below.
        const bool complete = screen.KgetNumRowsShown() == total;
        // The screen lets go of the project before the dialog is deleted and before the project, a
        // local, is destroyed on return.
        KConsole3rdPartyControlManagerScreen::KsetProject (nullptr);
        KConsole3rdPartyControlManagerDialog::KdeleteInstance();

        KBench::KprintFigure (name, "processors", kProcessors, "processors");
        KBench::KprintFigure (name, "entries", total, "entries");
        KBench::KprintFigure (name, "open-median", KBench::Kmedian (opens), "ms");
        KBench::KprintFigure (name, "open-p99", KBench::Kpercentile (opens, 99), "ms");
        KBench::KprintFigure (name, "export-rows-median", KBench::Kmedian (exports), "ms");
        return complete ? 0 : 1;
    }

    const KBench::KRegistration registration ("thirdparty-manager",
                                              "3rd-party control manager: open and export 5,000 entries of 20 processors",
                                              runThirdPartyManager);
}
