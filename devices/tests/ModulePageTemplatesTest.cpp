#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KResourceTable.h"
#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "project/KExpandableControlPanelContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// The control page the processor editor opens for a DSP or AW module: a compiled-in template
// named after the module's definition, expanded to the module's channels. What each page must
// address is read from the module's definition (its parameters and their duplicate policies),
// never from the page.
namespace
{
    constexpr int modulePagesPageID = 130021;

    struct ModulePagesDocument
    {
        const char* resource;
        const char* parameterTag;
        bool aw;
    };

    const ModulePagesDocument modulePagesDocuments[] = {
        { "KelvanDSPComponentConf_xml", "DSP_PARAMETER", false },
        { "KelvanAWDSPComponentConf_xml", "AW_DSP_PARAMETER", true },
    };

    /** One module definition of a compiled-in document, with the document it came from. */
    struct ModulePagesModule
    {
        std::unique_ptr<juce::XmlElement> element;
        const ModulePagesDocument* document;
    };

    std::vector<ModulePagesModule> modulePagesModules()
    {
        std::vector<ModulePagesModule> modules;
        for (const auto& document : modulePagesDocuments)
        {
            int size = 0;
            const char* data = KUtility::KgetNamedResource (document.resource, size);
            const auto root = data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;
            if (root == nullptr)
                continue;
            for (auto* library : root->getChildWithTagNameIterator ("LIBRARY"))
                for (auto* definition : library->getChildWithTagNameIterator ("DEFINITION"))
                    modules.push_back ({ std::make_unique<juce::XmlElement> (*definition), &document });
        }
        return modules;
    }

    juce::String modulePagesResource (const juce::XmlElement& module)
    {
        return "Kelvan_" + module.getStringAttribute ("NAME") + "_xml";
    }

    // The IO cards hold no values: the page of each of these shows the settings that the
    // processor's hardware module keeps for the card's channels, repeated by the card's
    // channels (its points, inputs for an output card, outputs for an input card).
    const juce::StringArray modulePagesCards { "ACardIn0", "ACardOu0", "AES_CIn0", "AES_COu0", "USB_CIn0", "LCardIn0",
                                               "LCardOu0", "RCardOu0", "CCardIn0", "SerIn__0", "SerOut_0" };
    const juce::String modulePagesHardware ("PEMANLG0");

    /** Where a parameter is addressed: (channel, aux) for the first family's modules, (offset, 0)
        for AW modules. */
    using ModulePagesAddress = std::pair<int, int>;
    using ModulePagesAddresses = std::multiset<ModulePagesAddress>;

    /** The addresses of every parameter of the module that an expansion to numInputs inputs,
        numOutputs outputs and numBands bands must show, each once, by parameter; only those
        parameters that shown names when it is not null (a card's page shows some of the
        hardware module's), whose channels are then the card's. */
    std::map<juce::String, ModulePagesAddresses> modulePagesExpected (const ModulePagesModule& module, int numInputs,
                                                                      int numOutputs, int numBands,
                                                                      const std::set<juce::String>* shown = nullptr)
    {
        const auto& element = *module.element;
        const auto* io = element.getChildByName ("IO");
        bool hasInputs = module.document->aw || io == nullptr;
        for (int i = 0; io != nullptr && i < io->getNumAttributes(); ++i)
            hasInputs = hasInputs || io->getAttributeName (i).endsWith ("_IN");
        int channels = hasInputs ? numInputs : numOutputs;
        if (shown != nullptr)
            channels = numOutputs != 0 ? numOutputs : numInputs;
        const int auxes = element.getBoolAttribute ("IS_MULTI_FREQUENCY") ? numBands : numOutputs;

        std::map<juce::String, ModulePagesAddresses> expected;
        for (auto* parameter : element.getChildWithTagNameIterator (module.document->parameterTag))
        {
            if (shown != nullptr && shown->count (parameter->getStringAttribute ("ID")) == 0)
                continue;
            const auto policy = parameter->getStringAttribute ("DUPLICATE_POLICY");
            const auto key = module.document->aw ? parameter->getStringAttribute ("HANDLE") : parameter->getStringAttribute ("ID");
            auto& addresses = expected[key];
            if (policy == "CHANNEL")
                for (int c = 0; c < channels; ++c)
                    addresses.insert ({ c, 0 });
            else if (policy == "AUX")
                for (int a = 0; a < auxes; ++a)
                    addresses.insert ({ 255, a });
            else if (policy == "CHANNEL_AUX")
                for (int c = 0; c < numInputs; ++c)
                    for (int a = 0; a < numOutputs; ++a)
                        addresses.insert ({ c, a });
            else if (module.document->aw)
                addresses.insert ({ parameter->getIntAttribute ("OFFSET"), 0 });
            else
                addresses.insert ({ 255, 0 });
        }
        return expected;
    }

    /** The module's parameters that report values (meters) rather than take them. */
    std::set<juce::String> modulePagesMeters (const ModulePagesModule& module)
    {
        std::set<juce::String> meters;
        if (! module.document->aw)
            for (auto* parameter : module.element->getChildWithTagNameIterator (module.document->parameterTag))
                if (const int type = parameter->getIntAttribute ("MODTYPE"); type == 1 || type == 5 || type == 9)
                    meters.insert (parameter->getStringAttribute ("ID"));
        return meters;
    }

    /** Whether a label text still holds a mark that only the expansion of a template fills. */
    bool modulePagesHoldsMark (const juce::String& text)
    {
        for (const char* mark : { "#i", "#o", "#f", "#GEQFrequency" })
            if (text.contains (mark))
                return true;
        return false;
    }

    /** Every LABEL_TEXT below the element that still holds a mark, as "NAME: text". */
    void modulePagesMarkedLabelTexts (const juce::XmlElement& element, juce::StringArray& found)
    {
        if (modulePagesHoldsMark (element.getStringAttribute ("LABEL_TEXT")))
            found.add (element.getStringAttribute ("NAME") + ": " + element.getStringAttribute ("LABEL_TEXT"));
        for (auto* child : element.getChildIterator())
            modulePagesMarkedLabelTexts (*child, found);
    }

    class ModulePageTemplatesTest : public ::testing::Test
    {
    protected:
        // The page items' classes as the start-up registers them: a page must load with no more.
        KTest::KScopedCoreObjects coreObjects;
    };
}

// The processor editor finds a page for every module, so that opening any of them shows its
// panel; a module without parameters has a page with its title alone. The modules come from
// the definition documents.
TEST_F (ModulePageTemplatesTest, EveryModuleHasItsPageAModuleWithoutParametersItsTitle)
{
    int pages = 0, titleOnly = 0, cardPages = 0;
    for (const auto& module : modulePagesModules())
    {
        const auto name = module.element->getStringAttribute ("NAME");
        SCOPED_TRACE (name.toStdString());
        ASSERT_TRUE (KUtility::KhasNamedResource (modulePagesResource (*module.element)));
        ++pages;
        if (module.element->getChildByName (module.document->parameterTag) != nullptr)
            continue;

        auto page = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (modulePagesPageID, nullptr, nullptr);
        ASSERT_NE (nullptr, page);
        ASSERT_TRUE (page->KloadContainerXMLFromResource (modulePagesResource (*module.element)));
        EXPECT_EQ (module.element->getStringAttribute ("DESC"), page->KgetName());
        if (modulePagesCards.contains (name))
        {
            // Each control of a card's page is the hardware module's.
            int controls = 0;
            for (int i = 0; i < page->KgetNumChildren(); ++i)
                if (auto* control = dynamic_cast<KControlBaseComponent*> (page->KgetChild (i)))
                {
                    EXPECT_EQ (modulePagesHardware, control->KgetFirstDSPParameterID()->KgetModuleDefinitionName());
                    ++controls;
                }
            EXPECT_GT (controls, 0);
            ++cardPages;
            continue;
        }
        ASSERT_EQ (1, page->KgetNumChildren());
        auto* title = dynamic_cast<KDrawingLabelComponent*> (page->KgetChild (0));
        ASSERT_NE (nullptr, title);
        EXPECT_EQ (module.element->getStringAttribute ("DESC"), title->KgetLabelText());
        ++titleOnly;
    }
    EXPECT_GT (pages, 140);
    // The control inverter, the feedback between cores and the cards whose settings the
    // hardware module does not keep (Dante, the network cards, the action trigger).
    EXPECT_GE (titleOnly, 10);
    EXPECT_EQ (modulePagesCards.size(), cardPages);
}

// No shipped document leaves a channel, output or band mark in a label's text, where nothing
// would fill it: such a label keeps the mark as its template (DYNAMIC_LABEL_TEXT).
TEST_F (ModulePageTemplatesTest, NoShippedDocumentLeavesAMarkInALabelText)
{
    int documents = 0, templates = 0;
    for (int i = 0; i < kNumResources; ++i)
    {
        // Documents are UTF-8 texts that begin with a tag; pictures, archives and images are not.
        const auto& entry = kResourceTable[i];
        const auto* bytes = reinterpret_cast<const char*> (entry.data);
        if (entry.size < 1 || bytes[0] != '<' || ! juce::CharPointer_UTF8::isValidString (bytes, entry.size))
            continue;
        const auto text = juce::String::fromUTF8 (bytes, entry.size);
        const auto root = juce::parseXML (text);
        if (root == nullptr)
            continue;
        ++documents;
        juce::StringArray found;
        modulePagesMarkedLabelTexts (*root, found);
        const auto* page = root->getChildByName ("EXPANABLE_PANEL");
        EXPECT_TRUE (found.isEmpty()) << (page != nullptr ? page->getStringAttribute ("NAME") : root->getTagName()) << ": "
                                      << found.joinIntoString (", ");
        templates += text.contains ("DYNAMIC_LABEL_TEXT=\"#") ? 1 : 0;
    }
    EXPECT_GT (documents, 300);
    EXPECT_GT (templates, 90);
}

// Every page loads as an expandable page and, expanded for one, two and eight channels, shows
// each parameter of its module at every address the parameter's policy gives it, once; meters
// only show.
TEST_F (ModulePageTemplatesTest, EveryPageExpandsToEachParameterAtEachOfItsAddresses)
{
    struct Counts
    {
        int inputs, outputs, bands;
    };
    const Counts countCases[] = { { 1, 1, 1 }, { 2, 3, 2 }, { 8, 8, 8 } };

    const auto modules = modulePagesModules();
    const ModulePagesModule* hardware = nullptr;
    for (const auto& module : modules)
        if (module.element->getStringAttribute ("NAME") == modulePagesHardware && ! module.document->aw)
            hardware = &module;
    ASSERT_NE (nullptr, hardware);

    int checked = 0;
    for (const auto& pageOf : modules)
    {
        if (! KUtility::KhasNamedResource (modulePagesResource (*pageOf.element)))
            continue;
        // A card's page shows the hardware module's parameters of the card's channels.
        const bool card = modulePagesCards.contains (pageOf.element->getStringAttribute ("NAME"));
        const auto& module = card ? *hardware : pageOf;
        const auto name = module.element->getStringAttribute ("NAME");
        const auto meters = modulePagesMeters (module);
        for (const auto& counts : countCases)
        {
            SCOPED_TRACE ((pageOf.element->getStringAttribute ("NAME") + " " + juce::String (counts.inputs) + "/" + juce::String (counts.outputs) + "/"
                           + juce::String (counts.bands)).toStdString());
            KTest::KLogCapture log (1);
            auto page = KObjectFactory::KcreateObjectAs<KExpandableControlPanelContainer> (modulePagesPageID, nullptr, nullptr);
            ASSERT_NE (nullptr, page);
            ASSERT_TRUE (page->KloadContainerXMLFromResource (modulePagesResource (*pageOf.element)));
            EXPECT_EQ (pageOf.element->getStringAttribute ("DESC"), page->KgetName());
            EXPECT_TRUE (page->KexpandMultiChannelControlElements (counts.inputs, counts.outputs, counts.bands, 0, nullptr,
                                                                   nullptr, -1, -1, {}));

            std::map<juce::String, ModulePagesAddresses> shown;
            int right = 0, bottom = 0;
            for (int i = 0; i < page->KgetNumChildren(); ++i)
            {
                auto* item = dynamic_cast<KSizableComponent*> (page->KgetChild (i));
                ASSERT_NE (nullptr, item);
                right = juce::jmax (right, item->KgetX() + item->KgetWidth());
                bottom = juce::jmax (bottom, item->KgetY() + item->KgetHeight());
                // Every copy of a channel, output or band label reads its own number.
                if (auto* label = dynamic_cast<KDrawingLabelComponent*> (item))
                {
                    EXPECT_FALSE (modulePagesHoldsMark (label->KgetLabelText())) << label->KgetLabelText();
                }
                auto* control = dynamic_cast<KControlBaseComponent*> (item);
                if (control == nullptr)
                    continue;
                ASSERT_EQ (1, control->KgetNumParameterIDs());
                // A dial names the style its view draws; without one it would show nothing.
                if (auto* dial = dynamic_cast<KControlDialComponent*> (control))
                {
                    EXPECT_NE (0, dial->KgetDialType()) << "parameter " << (int) dial->KgetFirstDSPParameterID()->KgetParameterNumber();
                }
                auto* parameter = control->KgetFirstDSPParameterID();
                EXPECT_EQ (name, parameter->KgetModuleDefinitionName());
                if (module.document->aw)
                {
                    auto* aw = dynamic_cast<KDSPGallentaParameterID*> (parameter);
                    ASSERT_NE (nullptr, aw);
                    shown[aw->KgetHandle()].insert ({ aw->KgetOffset(), 0 });
                    continue;
                }
                auto* vendor = dynamic_cast<KDSPKelvanParameterID*> (parameter);
                ASSERT_NE (nullptr, vendor);
                const auto key = juce::String ((int) vendor->KgetParameterNumber());
                shown[key].insert ({ (int) vendor->KgetChannel(), (int) vendor->KgetAux() });
                EXPECT_EQ (meters.count (key) == 1, control->KisNonControllable()) << "parameter " << key;
            }
            std::set<juce::String> shownParameters;
            for (const auto& entry : shown)
                shownParameters.insert (entry.first);
            if (card)
            {
                EXPECT_FALSE (shownParameters.empty());
            }
            EXPECT_EQ (modulePagesExpected (module, counts.inputs, counts.outputs, counts.bands, card ? &shownParameters : nullptr),
                       shown);

            // The page holds its content.
            EXPECT_GE (page->KgetContainerWidth(), right);
            EXPECT_GE (page->KgetContainerHeight(), bottom);
            // The AW modules' processor family has no parameter proxy yet, and this test reads
            // the definition documents itself instead of loading the libraries, so their
            // controls say they found neither; anything else logged is a fault of the page.
            auto messages = log.KgetMessages();
            if (module.document->aw)
            {
                messages.removeString ("KControlBaseComponent::kremapAllDSPProxyToNewDevice: Cannot obtain DSP Proxy");
                messages.removeString ("KControlBaseComponent->kobtainDSPParameterCache: Error obtaining Gallenta parameter cache");
            }
            EXPECT_TRUE (messages.isEmpty()) << log.KgetText();
        }
        ++checked;
    }
    EXPECT_GT (checked, 120);
}
