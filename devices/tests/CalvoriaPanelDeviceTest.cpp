#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KCalvoriaMiniDevice.h"
#include "devices/KCalvoriaPCDevice.h"
#include "devices/KCalvoriaTouchDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "foundation/KLogger.h"
#include "project/KControlPanelMiniContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlPanelTouchContainer.h"
#include "project/KNamedContainer.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KTestPictures.h"
#include "tests/support/KXmlLint.h"

#include <vector>

namespace
{
    constexpr juce::uint64 kPanelDeviceID = 1234;
    constexpr juce::uint64 kOtherPanelID = 5678;

    enum class PanelKind
    {
        touch,
        pc,
        mini
    };

    /** One remote command as a panel proxy received it. */
    struct RecordedCommand
    {
        KBaseProxy* proxy = nullptr;
        int mode = -1;
        int command = 0;
        juce::Array<juce::var> values;
    };

    /** A panel proxy of the given class that records the commands it is handed, or refuses
        them as a proxy does that gets no processor. */
    template <typename Proxy>
    class RecordingPanelProxy : public Proxy
    {
    public:
        RecordingPanelProxy (juce::uint64 id, std::vector<RecordedCommand>& journalToFill, const bool& refuse)
            : Proxy (KDeviceTest::FakeProxy::makeRecord (id, "Foyer Unit")), journal (journalToFill), refuseCommands (refuse)
        {
        }

        bool KprocessRemoteCommand (int mode, int command, const juce::Array<juce::var>& values) override
        {
            if (refuseCommands)
                return false;

            journal.push_back ({ this, mode, command, values });
            return true;
        }

    private:
        std::vector<RecordedCommand>& journal;
        const bool& refuseCommands;
    };

    /** An editor as the factory makes one: it remembers the page it was made for. */
    class EditorStandIn : public KBaseObject
    {
    public:
        explicit EditorStandIn (void* extra) : page (static_cast<KBaseObject*> (extra)) {}
        KBaseObject* page;
    };

    /** A device's two images, whatever their classes. */
    struct HeldImages
    {
        juce::ReferenceCountedObject* panelImage;
        juce::ReferenceCountedObject* imageList;
    };

    template <typename Device>
    HeldImages heldImagesOf (KPembraBaseDevice& device)
    {
        auto& panel = dynamic_cast<Device&> (device);
        return { panel.KgetPanelImage().get(), panel.KgetImageList().get() };
    }

    /** One column of the family table. */
    struct PanelCase
    {
        const char* name;
        const char* className;
        PanelKind kind;
        int objectID;
        const char* element;
        const char* childTag;
        int pageObjectID;
        int editorObjectID;
        int panelType;
        const char* fileName;
        const char* golden;
        int command;
        int valueCount;
        const char* refusedMessage;
        const char* saveFailedMessage;
        const char* saveFailedLog;
        bool pushKeepsImageList;
        bool (*save) (KPembraBaseDevice&, const juce::File&);
        HeldImages (*images) (KPembraBaseDevice&);
    };

    const PanelCase panelCases[] = {
        { "Touch", "KCalvoriaTouchDevice", PanelKind::touch, 700104, "CALPANEL_TOUCH_DEVICE", "TOUCH_PANEL", 130013, 220011, 1, "PanelDevice.xml",
          "CalvoriaTouchDevice.xml", 17, 3, "Error Loading Panel Config to Device:", "Cannot save panel configuration for Device:",
          "KCalvoriaTouchDevice::KsaveTouchDeviceXML: Error copying temp file", false,
          [] (KPembraBaseDevice& d, const juce::File& f) { return dynamic_cast<KCalvoriaTouchDevice&> (d).KsaveTouchDeviceXML (f); },
          heldImagesOf<KCalvoriaTouchDevice> },
        { "PC", "KCalvoriaPCDevice", PanelKind::pc, 700100, "CALPANEL_PC_DEVICE", "PC_PANEL", 130007, 220004, 1, "PCPanelDevice.xml",
          "CalvoriaPCDevice.xml", 17, 3, "Error Loading Panel Config to Device:", "Cannot save panel configuration for Device:",
          "KCalvoriaPCDevice::KsavePCDeviceXML: Error copying temp file", true,
          [] (KPembraBaseDevice& d, const juce::File& f) { return dynamic_cast<KCalvoriaPCDevice&> (d).KsavePCDeviceXML (f); },
          heldImagesOf<KCalvoriaPCDevice> },
        { "Mini", "KCalvoriaMiniDevice", PanelKind::mini, 700110, "CALPANEL_MINI_DEVICE", "MINI_PANEL", 130008, 220005, 0, "PanelSchematic.xml",
          "CalvoriaMiniDevice.xml", 18, 4, "Error Loading Netlist to Device:", "Cannot save design for Device:",
          "KCalvoriaMiniDevice::KsaveMiniPanelDeviceXML: Error copying temp file", false,
          [] (KPembraBaseDevice& d, const juce::File& f) { return dynamic_cast<KCalvoriaMiniDevice&> (d).KsaveMiniPanelDeviceXML (f); },
          heldImagesOf<KCalvoriaMiniDevice> },
    };

    void PrintTo (const PanelCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    const char* const panelNotMapped = "Device \"Foyer\" is NOT mapped to a physical device Yet. please map device to a physical device.\n";

    class Project : public KNamedContainer
    {
    public:
        Project() { KobjectInitialize(); }
    };

    /** The models of the three panels (the mini one naming its compiled-in page), editor
        stand-ins, panels on the network with recording proxies and a temporary application
        data folder. */
    class CalvoriaPanelWorld : public KDeviceTest::ManagerTest
    {
    protected:
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedConstructor pageEditors { "KControlPanelEditor", [] (void* e) { return std::make_unique<EditorStandIn> (e); } };
        KTest::KScopedConstructor miniEditors { "KMiniControlPanelEditor", [] (void* e) { return std::make_unique<EditorStandIn> (e); } };

    public:
        CalvoriaPanelWorld()
        {
            const char* models[] = {
                "<DEFINITION ID=\"700104\" NAME=\"TOUCH-7\" DESC=\"Touch panel\" MANUFACTURER=\"Kelvan\"/>",
                "<DEFINITION ID=\"700100\" NAME=\"PC-PANEL\" DESC=\"PC panel\" MANUFACTURER=\"Kelvan\"/>",
                "<DEFINITION ID=\"700110\" NAME=\"MINI-K1\" DESC=\"Mini panel with one knob\" MANUFACTURER=\"Kelvan\" CHILD=\"PanelMini_Mini_K1.xml\"/>",
                "<DEFINITION ID=\"700111\" NAME=\"MINI-BARE\" DESC=\"Mini panel without a design\" MANUFACTURER=\"Kelvan\"/>",
                "<DEFINITION ID=\"700112\" NAME=\"MINI-LOST\" DESC=\"Mini panel whose design is missing\" MANUFACTURER=\"Kelvan\" CHILD=\"PanelMini_Missing.xml\"/>",
            };
            for (auto* text : models)
            {
                auto element = juce::parseXML (text);
                auto made = std::make_unique<KPembraDeviceDefinition>();
                EXPECT_GT (made->KloadXML (element.get()), 0) << text;
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_PEMBRA_DEVICE, std::move (made)));
            }
        }

        template <typename Physical, typename Proxy>
        KPhysicalDevice& addPanel (juce::uint64 id)
        {
            proxies.add (new RecordingPanelProxy<Proxy> (id, journal, refuseCommands));
            auto device = std::make_unique<Physical> (proxies.getLast());
            auto& added = *device;
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::move (device)));
            return added;
        }

        /** A discovered panel of the kind; `other` gives one of another panel class. */
        KPhysicalDevice& addPanelOf (PanelKind kind, juce::uint64 id, bool other = false)
        {
            if (other)
                kind = kind == PanelKind::touch ? PanelKind::pc : PanelKind::touch;

            switch (kind)
            {
                case PanelKind::touch: return addPanel<KCalvoriaTouchPhysicalDevice, KCalvoriaTouchDeviceProxy> (id);
                case PanelKind::pc: return addPanel<KCalvoriaPCPhysicalDevice, KCalvoriaPCDeviceProxy> (id);
                case PanelKind::mini: break;
            }
            return addPanel<KCalvoriaMiniPhysicalDevice, KCalvoriaMiniDeviceProxy> (id);
        }

        /** A device of the model, named "Foyer", in the project; the world keeps it. */
        KPembraBaseDevice& makeDevice (int objectID)
        {
            auto made = KObjectFactory::KcreateObjectAs<KPembraBaseDevice> (objectID, &project, nullptr);
            EXPECT_NE (nullptr, made);
            auto& device = *made;
            device.KreConstructIOPointsFromDefinition();
            device.KsetName ("Foyer");
            devices.push_back (std::move (made));
            return device;
        }

        struct Compiled
        {
            bool answer = false;
            bool mapped = false;
            juce::String name;
            bool online = false;
            juce::uint32 loadMode = 99;
            juce::String message;
            juce::uint32 resultCode = 0;
        };

        static Compiled compile (KBaseDevice& device, const KProtocolDescriptionTable& protocols = {})
        {
            Compiled c;
            c.answer = device.KcompileDevice ({}, {}, {}, protocols, c.mapped, c.name, c.online, c.loadMode, c.message, c.resultCode);
            return c;
        }

        bool push (KBaseDevice& device, juce::String& message)
        {
            return device.KpushDeviceFiles (loaded, true, false, message);
        }

        juce::File appDataFile (const juce::String& name) const { return log.KgetAppData().KgetAppDataFolder().getChildFile (name); }

        KTest::KLogCapture log { K_LOG_WARNING };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        Project project;
        std::vector<RecordedCommand> journal;
        bool refuseCommands = false;
        juce::Array<KPhysicalDevice*> loaded;

        // Destroyed first: the devices leave before their definitions and the project.
        std::vector<std::unique_ptr<KBaseObject>> devices;
    };

    class CalvoriaPanelFamilyTest : public CalvoriaPanelWorld, public ::testing::WithParamInterface<PanelCase>
    {
    protected:
        const PanelCase& c = GetParam();

        /** A device of the column's model mapped to a panel of its class, with its default page. */
        KPembraBaseDevice& makeMappedDevice()
        {
            addPanelOf (c.kind, kPanelDeviceID);
            auto& device = makeDevice (c.objectID);
            EXPECT_TRUE (device.KmapPhysicalDevice (kPanelDeviceID));
            EXPECT_NE (nullptr, device.KcreateDefaultChild());
            return device;
        }

        juce::File pushTempFile() const { return appDataFile (juce::String (kPanelDeviceID) + "temp_" + c.fileName); }
    };
}

// The device element, its page element and the default page of each class.
TEST_P (CalvoriaPanelFamilyTest, DefaultPageAndElements)
{
    auto& device = makeDevice (c.objectID);
    auto* page = device.KcreateDefaultChild();
    ASSERT_NE (nullptr, page);
    EXPECT_EQ (c.pageObjectID, page->KgetObjectID());
    EXPECT_EQ (1, device.KgetNumChildren());
    EXPECT_EQ (juce::String (c.kind == PanelKind::mini ? "Mini K1" : "Page 1"), dynamic_cast<KNamedComponent&> (*page).KgetName());

    const auto saved = KTest::KsavedXML (device);
    EXPECT_TRUE (saved.startsWith (juce::String ("\n<") + c.element + " ")) << saved;
    EXPECT_TRUE (saved.endsWith (juce::String ("\n</") + c.element + ">")) << saved;
    EXPECT_TRUE (saved.contains (juce::String ("\n<") + c.childTag + " ")) << saved;

    // Nothing to check before a load.
    juce::uint32 code = 5;
    juce::String message;
    EXPECT_TRUE (device.KvalidateDevice (code, message));
    EXPECT_EQ (0u, code);

    // What one save writes, a fresh device reads back with its page and writes again alike.
    auto fresh = KTest::KloadObject (saved, &project);
    ASSERT_NE (nullptr, fresh);
    EXPECT_EQ (saved, KTest::KsavedXML (*fresh));
}

// Touch and PC pages each get an editor, walking the order indexes until the first gap; the
// mini panel gets one for its first page only.
TEST_P (CalvoriaPanelFamilyTest, EditorsFromTheFactory)
{
    auto& device = makeDevice (c.objectID);
    auto* first = device.KcreateDefaultChild();
    auto* second = device.KcreateDefaultChild();
    auto* third = device.KcreateDefaultChild();
    ASSERT_NE (nullptr, third);
    device.KsetChildOrder (third, 3);

    int panelType = -1;
    juce::OwnedArray<KBaseObject> editors;
    EXPECT_TRUE (device.KcreateObjectEditor (nullptr, panelType, editors));
    EXPECT_EQ (c.panelType, panelType);

    const juce::Array<KBaseObject*> expectedPages = c.kind == PanelKind::mini ? juce::Array<KBaseObject*> { first }
                                                                              : juce::Array<KBaseObject*> { first, second };
    ASSERT_EQ (expectedPages.size(), editors.size());
    for (int i = 0; i < editors.size(); ++i)
    {
        EXPECT_EQ (c.editorObjectID, editors[i]->KgetObjectID());
        EXPECT_EQ (expectedPages[i], dynamic_cast<EditorStandIn&> (*editors[i]).page);
    }

    std::unique_ptr<KBaseObject> childEditor (device.KcreateObjectEditorForChild (nullptr, third));
    ASSERT_NE (nullptr, childEditor);
    EXPECT_EQ (c.editorObjectID, childEditor->KgetObjectID());
    EXPECT_EQ (third, dynamic_cast<EditorStandIn&> (*childEditor).page);

    Project stranger;
    EXPECT_EQ (nullptr, device.KcreateObjectEditorForChild (nullptr, &stranger));
    EXPECT_TRUE (log.Kcontains (juce::String (c.className) + "->KcreateObjectEditorForChild: Child not found!"));
}

// The device file: the envelope of its XML type around the device's element with its mapping
// and its page, byte for byte; writing it clears the modified flag and leaves no temporary
// file, neither beside the target nor in the application data folder.
TEST_P (CalvoriaPanelFamilyTest, DeviceFileGolden)
{
    auto& device = makeMappedDevice();
    device.KsetModified (true);

    KTest::KTemporaryFolder folder;
    const auto target = folder.KgetFolder().getChildFile (c.fileName);
    ASSERT_TRUE (c.save (device, target));

    EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, c.golden), target.loadFileAsString());
    EXPECT_FALSE (device.KisModified());
    EXPECT_TRUE (KTest::KleftTemporaryFiles (folder.KgetFolder()).isEmpty());
    EXPECT_TRUE (KTest::KleftTemporaryFiles (appDataFile ("x").getParentDirectory()).isEmpty());

    juce::String diagnostics;
    const auto lint = KTest::KcheckWithXmllint (target, diagnostics);
    if (lint != KTest::KXmlLintResult::unavailable)
    {
        EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << diagnostics;
    }
}

// Compile and push hand the device file and the images to the panel's proxy in one queued
// command; the temporary file is gone and the panel is offline until it is found again. A
// second push without a new compile fails for the touch and mini panels, whose images the
// first push released, but uploads again for the PC panel, which keeps its empty image list.
TEST_P (CalvoriaPanelFamilyTest, CompileAndPushUploadTheDeviceFile)
{
    auto& device = makeMappedDevice();
    auto* panel = KPhysicalDeviceManager::KgetInstance()->KgetPhysicalDevice (kPanelDeviceID);
    ASSERT_NE (nullptr, panel);
    panel->KgetProxy()->KsetOnlineFlag (true);

    const auto compiled = compile (device);
    EXPECT_TRUE (compiled.answer);
    EXPECT_TRUE (compiled.mapped);
    EXPECT_EQ ("Foyer Unit", compiled.name);
    EXPECT_TRUE (compiled.online);
    EXPECT_EQ (0u, compiled.loadMode);
    EXPECT_EQ (0u, compiled.resultCode);
    EXPECT_NE (nullptr, c.images (device).imageList);

    juce::String message;
    ASSERT_TRUE (push (device, message)) << message;
    EXPECT_EQ ("", message);
    EXPECT_FALSE (pushTempFile().exists());
    EXPECT_EQ (juce::Array<KPhysicalDevice*> { panel }, loaded);
    EXPECT_EQ (KDeviceProxy::kStateOffline, panel->KgetProxy()->KgetProxyState());

    ASSERT_EQ (1u, journal.size());
    const auto& sent = journal.front();
    EXPECT_EQ (panel->KgetProxy(), sent.proxy);
    EXPECT_EQ (0, sent.mode);
    EXPECT_EQ (c.command, sent.command);
    ASSERT_EQ (c.valueCount, sent.values.size());
    EXPECT_EQ ("Foyer", sent.values[2].toString());

    // The file that reached the image is the device file of the golden test.
    const auto golden = KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, c.golden);
    if (c.kind == PanelKind::mini)
    {
        auto* mini = dynamic_cast<KCalvoriaMiniPanelConfig*> (sent.values[0].getObject());
        auto* schematic = dynamic_cast<KDSPKelvanSchematic*> (sent.values[1].getObject());
        ASSERT_NE (nullptr, mini);
        ASSERT_NE (nullptr, schematic);
        EXPECT_EQ (kPanelDeviceID, mini->KgetDeviceID());
        EXPECT_FALSE (mini->KgetHash().isEmpty());
        EXPECT_EQ (kPanelDeviceID, schematic->KgetDeviceID());
        EXPECT_EQ ("", schematic->KgetInfoText());
        EXPECT_EQ (1000, schematic->KgetProjectValue());
        EXPECT_EQ (golden, juce::String::fromUTF8 ((const char*) schematic->KgetDataBuffer(), (int) schematic->KgetDataSize()));
        EXPECT_FALSE (schematic->KgetHash().isEmpty());
        EXPECT_TRUE ((bool) sent.values[3]);
    }
    else
    {
        auto* image = dynamic_cast<KCalvoriaPanelConfig*> (sent.values[0].getObject());
        auto* list = dynamic_cast<KCalvoriaPanelImageConfig*> (sent.values[1].getObject());
        ASSERT_NE (nullptr, image);
        ASSERT_NE (nullptr, list);
        EXPECT_EQ (kPanelDeviceID, image->KgetDeviceID());
        EXPECT_EQ (kPanelDeviceID, list->KgetDeviceID());
        EXPECT_TRUE (list->KgetImageList().isEmpty());
        juce::uint32 size = 0;
        const auto* data = image->KgetDataBuffer (size);
        EXPECT_EQ (golden, juce::String::fromUTF8 ((const char*) data, (int) size));
        EXPECT_FALSE (image->KgetHash().isEmpty());
    }

    EXPECT_EQ (nullptr, c.images (device).panelImage);
    EXPECT_EQ (c.pushKeepsImageList, c.images (device).imageList != nullptr);

    message.clear();
    EXPECT_EQ (c.pushKeepsImageList, push (device, message));
    EXPECT_EQ (c.pushKeepsImageList ? juce::String() : juce::String ("Cannot obtain compiled data for Device:Foyer\n"), message);
    EXPECT_EQ (c.pushKeepsImageList ? 2u : 1u, journal.size());
    EXPECT_FALSE (pushTempFile().exists());
}

// A device that is not mapped takes no part in the load; its push names it, and the mini
// device gives up the images of an earlier compile all the same.
TEST_P (CalvoriaPanelFamilyTest, UnmappedDeviceIsLeftOutAndFailsItsPush)
{
    auto& device = makeMappedDevice();
    EXPECT_TRUE (compile (device).mapped);
    ASSERT_TRUE (device.KunmapPhysicalDevice());

    const auto compiled = compile (device);
    EXPECT_TRUE (compiled.answer);
    EXPECT_FALSE (compiled.mapped);
    EXPECT_EQ (1u, compiled.resultCode);

    juce::String message ("earlier\n");
    EXPECT_FALSE (push (device, message));
    EXPECT_EQ (juce::String ("earlier\n") + panelNotMapped, message);
    EXPECT_TRUE (journal.empty());
    EXPECT_TRUE (loaded.isEmpty());
    if (c.kind == PanelKind::mini)
    {
        EXPECT_EQ (nullptr, c.images (device).panelImage);
        EXPECT_EQ (nullptr, c.images (device).imageList);
    }
}

// Mapped to a discovered panel of another class: left out of the compile, and the push
// uploads nothing. Touch and PC fail at the upload with the not-mapped message; the mini
// push finds no compiled images first.
TEST_P (CalvoriaPanelFamilyTest, PanelOfAnotherClassIsLeftOut)
{
    addPanelOf (c.kind, kOtherPanelID, true);
    auto& device = makeDevice (c.objectID);
    ASSERT_TRUE (device.KmapPhysicalDevice (kOtherPanelID));

    const auto compiled = compile (device);
    EXPECT_TRUE (compiled.answer);
    EXPECT_FALSE (compiled.mapped);
    EXPECT_EQ (1u, compiled.resultCode);

    juce::String message;
    EXPECT_FALSE (push (device, message));
    EXPECT_EQ (c.kind == PanelKind::mini ? juce::String ("Cannot obtain compiled data for Device:Foyer\n") : juce::String (panelNotMapped),
               message);
    EXPECT_TRUE (journal.empty());
    EXPECT_FALSE (appDataFile (juce::String (kOtherPanelID) + "temp_" + c.fileName).exists());
    EXPECT_EQ (nullptr, c.images (device).panelImage);
}

// A proxy that refuses the command: the class's message, the images released as after an
// upload, the temporary file gone and the panel not set offline.
TEST_P (CalvoriaPanelFamilyTest, RefusedUploadReleasesTheImages)
{
    auto& device = makeMappedDevice();
    ASSERT_TRUE (compile (device).answer);
    refuseCommands = true;

    juce::String message;
    EXPECT_FALSE (push (device, message));
    EXPECT_EQ (juce::String (c.refusedMessage) + "Foyer\n", message);
    EXPECT_FALSE (pushTempFile().exists());
    EXPECT_EQ (nullptr, c.images (device).panelImage);
    EXPECT_EQ (c.pushKeepsImageList, c.images (device).imageList != nullptr);
    EXPECT_NE (KDeviceProxy::kStateOffline, KPhysicalDeviceManager::KgetInstance()->KgetPhysicalDevice (kPanelDeviceID)->KgetProxy()->KgetProxyState());
}

// Two consoles write the device file at the same moment, each its own: every file holds its
// own console's device. Before, both wrote one fixed file in the application data folder and
// copied it to their target, so that one console's device could land in the other's file.
TEST_P (CalvoriaPanelFamilyTest, TwoConsolesWritingTheDeviceFileAtOnceEachGetTheirOwn)
{
    auto& device = makeMappedDevice();
    KTest::KTemporaryFolder files;
    KTest::KexpectExportsOfTwoProcessesStayApart (files.KgetFolder(), [&] (int process, const juce::File& target)
    {
        device.KsetName (process == 0 ? "Foyer" : "Lobby");
        return c.save (device, target);
    });
}

// A device file that cannot be written (a folder of the user's where the push puts it): the
// class's message and log line, the images released, the folder as it was, no temporary file
// left and nothing sent.
TEST_P (CalvoriaPanelFamilyTest, UnwritableDeviceFileFailsThePush)
{
    auto& device = makeMappedDevice();
    ASSERT_TRUE (compile (device).answer);
    ASSERT_TRUE (pushTempFile().createDirectory());
    ASSERT_TRUE (pushTempFile().getChildFile ("held.txt").replaceWithText ("held"));

    juce::String message;
    EXPECT_FALSE (push (device, message));
    EXPECT_EQ (juce::String (c.saveFailedMessage) + "Foyer\n", message);
    EXPECT_TRUE (log.Kcontains (c.saveFailedLog));
    EXPECT_EQ ("held", pushTempFile().getChildFile ("held.txt").loadFileAsString());
    EXPECT_TRUE (KTest::KleftTemporaryFiles (pushTempFile().getParentDirectory()).isEmpty());
    EXPECT_EQ (nullptr, c.images (device).panelImage);
    EXPECT_EQ (c.pushKeepsImageList, c.images (device).imageList != nullptr);
    EXPECT_TRUE (journal.empty());
}

INSTANTIATE_TEST_SUITE_P (Family, CalvoriaPanelFamilyTest, ::testing::ValuesIn (panelCases),
                          [] (const ::testing::TestParamInfo<PanelCase>& info) { return std::string (info.param.name); });

namespace
{
    class CalvoriaMiniDeviceTest : public CalvoriaPanelWorld
    {
    };
}

// The mini page comes from the compiled-in design that the model names; a model without one,
// or naming one that is missing, gets no page and the log line.
TEST_F (CalvoriaMiniDeviceTest, DefaultPageNeedsTheModelsDesign)
{
    for (const int objectID : { 700111, 700112 })
    {
        SCOPED_TRACE (objectID);
        auto& device = makeDevice (objectID);
        EXPECT_EQ (nullptr, device.KcreateDefaultChild());
        EXPECT_EQ (0, device.KgetNumChildren());
    }
    int logged = 0;
    for (const auto& line : log.KgetMessages())
        logged += line.contains ("KCalvoriaMiniDevice::KcreateDefaultChild: Error creating child mini panel") ? 1 : 0;
    EXPECT_EQ (2, logged);
}

// Without a mini page first there is no editor: panel type 0, false and the log line.
TEST_F (CalvoriaMiniDeviceTest, NoEditorWithoutAMiniPageFirst)
{
    auto& device = makeDevice (700110);
    for (const bool withPage : { false, true })
    {
        if (withPage)
        {
            device.KaddChild (KObjectFactory::KcreateObjectAs<KBaseObject> (130007, &device, nullptr));
        }

        int panelType = -1;
        juce::OwnedArray<KBaseObject> editors;
        EXPECT_FALSE (device.KcreateObjectEditor (nullptr, panelType, editors));
        EXPECT_EQ (0, panelType);
        EXPECT_TRUE (editors.isEmpty());
    }
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMiniDevice::KcreateObjectEditor: Not able to obtain mini panel for device"));
}

// A mini push without a compile writes no file at all.
TEST_F (CalvoriaMiniDeviceTest, PushWithoutCompileWritesNothing)
{
    addPanelOf (PanelKind::mini, kPanelDeviceID);
    auto& device = makeDevice (700110);
    ASSERT_TRUE (device.KmapPhysicalDevice (kPanelDeviceID));

    juce::String message;
    EXPECT_FALSE (push (device, message));
    EXPECT_EQ ("Cannot obtain compiled data for Device:Foyer\n", message);
    EXPECT_FALSE (appDataFile ("temp_PanelDevice.xml").exists());
    EXPECT_FALSE (appDataFile ("1234temp_PanelSchematic.xml").exists());
    EXPECT_TRUE (journal.empty());
}

// The factory builds each class for its object IDs, the touch panel also for 130012.
TEST_F (CalvoriaMiniDeviceTest, FactoryBuildsThePanelClassesByObjectID)
{
    struct Case
    {
        int objectID;
        bool (*isClass) (const KBaseObject*);
        int viewID;
    };
    const auto touch = [] (const KBaseObject* o) { return dynamic_cast<const KCalvoriaTouchDevice*> (o) != nullptr; };
    const auto pc = [] (const KBaseObject* o) { return dynamic_cast<const KCalvoriaPCDevice*> (o) != nullptr; };
    const auto mini = [] (const KBaseObject* o) { return dynamic_cast<const KCalvoriaMiniDevice*> (o) != nullptr; };

    const Case cases[] = {
        { 700104, touch, 400004 }, { 700642, touch, 400004 }, { 130012, touch, 400004 }, { 700452, touch, 400004 },
        { 700100, pc, 400005 },    { 700103, pc, 400005 },    { 701000, pc, 400005 },    { 700601, pc, 400005 },
        { 700110, mini, 400003 },  { 700114, mini, 400003 },  { 700641, mini, 400003 },  { 700173, mini, 400003 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.objectID);
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (k.objectID, &project, nullptr));
        EXPECT_TRUE (k.isClass (made.get()));
        ASSERT_NE (nullptr, made);
        EXPECT_EQ (k.viewID, made->KgetGUIObjectID());
    }
}

namespace
{
    /** What the pages of a test were asked to do, and the generic-protocol data of device 7
        that the last call handed them. */
    struct PageCalls
    {
        int remaps = 0;
        int compiles = 0;
        bool fail = false;
        const KDeviceGenericParameterID* dataOf7 = nullptr;

        void note (const KGenericProtocolDataMap& data)
        {
            const auto found = data.find (7);
            dataOf7 = found != data.end() ? found->second : nullptr;
        }
    };

    /** A page of the kind that counts its remaps and can refuse them. */
    template <typename Page>
    class CountingPage : public Page
    {
    public:
        explicit CountingPage (PageCalls& callsToCount) : calls (callsToCount) {}

        bool KremapControlDevices (const KDeviceIDMap&, const KDeviceIDMap&, const KGenericProtocolDataMap& data, const KDSPTypeMap&, int&,
                                   juce::String&) override
        {
            ++calls.remaps;
            calls.note (data);
            return ! calls.fail;
        }

    protected:
        PageCalls& calls;
    };

    /** A mini page that also counts its compiles and can fail them as a control does that
        cannot write its records. */
    class CountingMiniPage : public CountingPage<KControlPanelMiniContainer>
    {
    public:
        using CountingPage::CountingPage;

        bool KcompileMiniPanelConfig (const KDeviceIDMap& ids, const KDeviceIDMap& dspIDs, const KGenericProtocolDataMap& data,
                                      const KDSPTypeMap& types, KCalvoriaMiniPanelConfig* image, int& code, juce::String& message) override
        {
            ++calls.compiles;
            calls.note (data);
            if (calls.fail)
            {
                code = 2;
                message << "Page failed\n";
                return false;
            }
            return KControlPanelMiniContainer::KcompileMiniPanelConfig (ids, dspIDs, data, types, image, code, message);
        }
    };

    class CalvoriaPanelPagesTest : public CalvoriaPanelFamilyTest
    {
    protected:
        PageCalls calls;
        KTest::KScopedConstructor touchPages { "KControlPanelTouchContainer",
                                               [this] (void*) { return std::make_unique<CountingPage<KControlPanelTouchContainer>> (calls); } };
        KTest::KScopedConstructor pcPages { "KControlPanelPCContainer",
                                            [this] (void*) { return std::make_unique<CountingPage<KControlPanelPCContainer>> (calls); } };
        KTest::KScopedConstructor miniPages { "KControlPanelMiniContainer",
                                              [this] (void*) { return std::make_unique<CountingMiniPage> (calls); } };
    };
}

// Touch and PC pages are remapped before every save and again by the compile, which stops at a
// page that fails; the mini panel remaps nothing before a save, compiles its page into the
// mini-panel image, and gives up both images when the page fails. Each time the pages get the
// project's generic-protocol data of the devices.
TEST_P (CalvoriaPanelPagesTest, PagesRemappedBeforeASaveAndByTheCompile)
{
    auto& device = makeMappedDevice();
    const bool mini = c.kind == PanelKind::mini;
    if (! mini)
    {
        ASSERT_NE (nullptr, device.KcreateDefaultChild());
    }

    KDeviceGenericParameterID savedData, compiledData;
    device.KremapControlParameterDevices ({ { 7, 99 } }, {}, {}, { { 7, &savedData } });
    EXPECT_EQ (mini ? 0 : 2, calls.remaps);
    EXPECT_EQ (mini ? nullptr : &savedData, calls.dataOf7);

    auto compiled = compile (device, { { 7, &compiledData } });
    EXPECT_TRUE (compiled.answer);
    EXPECT_EQ (mini ? 0 : 4, calls.remaps);
    EXPECT_EQ (mini ? 1 : 0, calls.compiles);
    EXPECT_EQ (&compiledData, calls.dataOf7);
    if (mini)
    {
        auto* image = dynamic_cast<KCalvoriaMiniDevice&> (device).KgetPanelImage().get();
        ASSERT_NE (nullptr, image);
        EXPECT_EQ (kPanelDeviceID, image->KgetDeviceID());
        EXPECT_EQ (0u, image->KgetUsedLength());
    }

    calls.fail = true;
    compiled = compile (device);
    EXPECT_FALSE (compiled.answer);
    EXPECT_EQ (mini ? 2 : 5, calls.remaps + calls.compiles);
    if (mini)
    {
        EXPECT_EQ ("Page failed\n", compiled.message);
        EXPECT_EQ (2u, compiled.resultCode);
        EXPECT_EQ (nullptr, c.images (device).panelImage);
        EXPECT_EQ (nullptr, c.images (device).imageList);
    }
}

INSTANTIATE_TEST_SUITE_P (Family, CalvoriaPanelPagesTest, ::testing::ValuesIn (panelCases),
                          [] (const ::testing::TestParamInfo<PanelCase>& info) { return std::string (info.param.name); });

// The touch panel receives its pages' pictures with the configuration; a PC panel's image list
// stays empty although its page has a picture.
TEST_F (CalvoriaMiniDeviceTest, PagePicturesReachOnlyTheTouchPanel)
{
    const struct
    {
        PanelKind kind;
        int objectID;
        juce::uint64 id;
        int pictures;
    } cases[] = { { PanelKind::touch, 700104, 1234, 1 }, { PanelKind::pc, 700100, 1235, 0 } };

    const auto picture = KTest::KencodePNG (KTest::KmakeTestPicture (4, 3, juce::Image::RGB));
    ASSERT_TRUE (appDataFile ("hall.png").replaceWithData (picture.getData(), picture.getSize()));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        addPanelOf (c.kind, c.id);
        auto& device = makeDevice (c.objectID);
        ASSERT_TRUE (device.KmapPhysicalDevice (c.id));
        auto* page = dynamic_cast<KControlPanelContainer*> (device.KcreateDefaultChild());
        ASSERT_NE (nullptr, page);
        const auto attributes = juce::parseXML ("<PAGE NAME=\"Page 1\" BG_IMAGE=\"hall.png\"/>");
        ASSERT_TRUE (page->KloadXMLAttribute (*attributes));
        juce::String error;
        ASSERT_TRUE (page->KloadBackgroundImage (error)) << error;

        ASSERT_TRUE (compile (device).answer);
        auto* list = (c.kind == PanelKind::touch ? heldImagesOf<KCalvoriaTouchDevice> : heldImagesOf<KCalvoriaPCDevice>) (device).imageList;
        ASSERT_NE (nullptr, list);
        EXPECT_EQ (c.pictures, dynamic_cast<KCalvoriaPanelImageConfig&> (*list).KgetImageList().size());

        juce::String message;
        EXPECT_TRUE (push (device, message)) << message;
        ASSERT_FALSE (journal.empty());
        auto* sent = dynamic_cast<KCalvoriaPanelImageConfig*> (journal.back().values[1].getObject());
        ASSERT_NE (nullptr, sent);
        EXPECT_EQ (c.pictures, sent->KgetImageList().size());
    }
}

// The uploads that the console device also calls, with everything handed in: the panel must
// be of its class and the images there; a panel whose proxy is of another class is counted
// as loaded but refused; an accepted upload sets the panel offline.
TEST_F (CalvoriaMiniDeviceTest, SharedUploadsCheckPanelImagesAndProxy)
{
    auto& touchPanel = addPanelOf (PanelKind::touch, 1);
    auto& miniPanel = addPanelOf (PanelKind::mini, 2);
    proxies.add (new KDeviceTest::FakeProxy (3));
    auto touchWithoutItsProxy = std::make_unique<KCalvoriaTouchPhysicalDevice> (proxies.getLast());
    proxies.add (new KDeviceTest::FakeProxy (4));
    auto miniWithoutItsProxy = std::make_unique<KCalvoriaMiniPhysicalDevice> (proxies.getLast());

    KCalvoriaPanelConfig::Ptr panelImage (new KCalvoriaPanelConfig());
    KCalvoriaPanelImageConfig::Ptr imageList (new KCalvoriaPanelImageConfig());
    KCalvoriaMiniPanelConfig::Ptr miniImage (new KCalvoriaMiniPanelConfig());
    KDSPKelvanSchematic::Ptr schematic (new KDSPKelvanSchematic());

    const auto touchUpload = [&] (KPhysicalDevice* panel, bool images, juce::Array<KPhysicalDevice*>& out, juce::String& message)
    {
        return KCalvoriaTouchDevice::KloadPanelConfigToDevice ("Foyer", panel, images ? panelImage.get() : nullptr, imageList.get(), out,
                                                               message);
    };
    const auto miniUpload = [&] (KPhysicalDevice* panel, bool images, juce::Array<KPhysicalDevice*>& out, juce::String& message)
    {
        return KCalvoriaMiniDevice::KloadMiniPanelConfigToDevice ("Foyer", panel, miniImage.get(), images ? schematic.get() : nullptr,
                                                                  out, message);
    };

    const struct
    {
        const char* name;
        bool mini;
        KPhysicalDevice* panel;
        bool images;
        bool answer;
        const char* message;
        bool counted;
    } cases[] = {
        { "touch, nothing mapped", false, nullptr, true, false, panelNotMapped, false },
        { "touch to a mini panel", false, &miniPanel, true, false, panelNotMapped, false },
        { "touch without images", false, &touchPanel, false, false, "Cannot obtain compiled data for Device:Foyer\n", false },
        { "touch, proxy of another class", false, touchWithoutItsProxy.get(), true, false, "Error Loading Panel Config to Device:Foyer\n", true },
        { "touch", false, &touchPanel, true, true, "", true },
        { "mini to a touch panel", true, &touchPanel, true, false, panelNotMapped, false },
        { "mini without images", true, &miniPanel, false, false, "Cannot obtain compiled data for Device:Foyer\n", false },
        { "mini, proxy of another class", true, miniWithoutItsProxy.get(), true, false, "Error Loading Netlist to Device:Foyer\n", true },
        { "mini", true, &miniPanel, true, true, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        journal.clear();
        juce::Array<KPhysicalDevice*> out;
        juce::String message;
        const bool answer = c.mini ? miniUpload (c.panel, c.images, out, message) : touchUpload (c.panel, c.images, out, message);
        EXPECT_EQ (c.answer, answer);
        EXPECT_EQ (juce::String (c.message), message);
        EXPECT_EQ (c.counted ? juce::Array<KPhysicalDevice*> { c.panel } : juce::Array<KPhysicalDevice*>(), out);
        EXPECT_EQ (c.answer ? 1u : 0u, journal.size());
        if (c.answer)
        {
            EXPECT_EQ (KDeviceProxy::kStateOffline, c.panel->KgetProxy()->KgetProxyState());
        }
    }
}
