/*
 * Tests the work a control panel page does for the rest of the program on behalf of its children:
 * retargeting device parameters, collecting the devices in use, requesting periodic reads and
 * passing images on. The fixture keeps one page, which tests fill through addControl and addItem
 * before they call a page method and look at the children or the output. The image tests follow a
 * background from its name, through loading its data, to the numbered entry in the image list. A
 * name whose data has not been loaded yet stays out of that list.
 */
#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KResources.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "project/KControlPanelContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KTestPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // A kind whose background is edited in the inspector.
    constexpr int servicesTestPageID = 130020;

    // The type is 0 unless given, so an identifier counts as a control logic parameter only when a
    // test asks for kDSPTypeTargetPath. The fixed module name lets a test check later that the
    // identifier was left alone.
    std::unique_ptr<KDSPKelvanParameterID> servicesTestVendor (juce::uint64 device, int dspType = 0)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("GAIN___0");
        identifier->KsetDevicePhysicalID (device);
        identifier->KsetDSPType (dspType);
        return identifier;
    }

    // Polling is on by default and is switched off only by loading an XML attribute. The load
    // comes before the setters, so the protocol and permID given by the caller are the last values
    // written.
    std::unique_ptr<KDSPGenericParameterID> servicesTestGeneric (juce::uint32 objectID, juce::uint16 permID = 0, bool periodic = true)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        if (! periodic)
            identifier->KloadDSPParamXMLAttribute (*KTest::KparseXML ("<GENERIC_CONTROL PERIODIC_READ=\"FALSE\"/>"));
        identifier->KsetProtocol (objectID);
        identifier->KsetDevicePermID (permID);
        return identifier;
    }

    std::unique_ptr<KDSP3rdPartyParameterID> servicesTestThirdParty (bool periodic)
    {
        auto identifier = std::make_unique<KDSP3rdPartyParameterID>();
        if (! periodic)
            identifier->KloadDSPParamXMLAttribute (*KTest::KparseXML ("<THIRD_PARTY_CONTROL PERIODIC_READ=\"FALSE\"/>"));
        return identifier;
    }

    /** A control that counts the reads it is asked for. */
    struct ServicesTestControl : KControlBaseComponent
    {
        // Does not call the base class, so a request is only counted and no read is started.
        void KrequestDSPRead() override { ++reads; }
        int reads = 0;
    };

    // The page is declared last and so is destroyed first, while the registered classes and the
    // log capture still exist.
    class ControlPanelServicesTest : public ::testing::Test
    {
    protected:
        ControlPanelServicesTest()
        {
            page = KProjectFileTest::make<KControlPanelContainer> (servicesTestPageID);
        }

        /** A control of the kind with the identifiers, added to the page. */
        template <typename... Identifiers>
        ServicesTestControl* addControl (int kind, Identifiers... identifiers)
        {
            // The identifiers are appended from left to right, so the first argument becomes the
            // control's first identifier. With no arguments the control has none, which one of the
            // polling cases needs.
            auto* control = new ServicesTestControl();
            control->KsetParameterKind (kind);
            (control->KappendDSPParameterID (std::move (identifiers)), ...);
            page->KaddChild (control);
            return control;
        }

        template <typename T>
        T* addItem()
        {
            auto* item = new T();
            page->KaddChild (item);
            return item;
        }

        KTest::KLogCapture log { 2 };
        KProjectFileTest::ScopedProjectClasses classes;
        std::unique_ptr<KControlPanelContainer> page;
    };
}

// Two conditions have to hold together: the control is of kind 1 and the identifier has the target
// path type. The second identifier of vendor fails the type and the control of kind 5 fails the
// kind, so both keep what they had.
TEST_F (ControlPanelServicesTest, ControlLogicParametersOfVendorControlsTakeTheDevice)
{
    auto* vendor = addControl (1, servicesTestVendor (1, KDSPKelvanParameterID::kDSPTypeTargetPath), servicesTestVendor (2));
    auto* gallenta = addControl (5, servicesTestVendor (3, KDSPKelvanParameterID::kDSPTypeTargetPath));

    page->KsetControlLogicParameterDevice (0xFFFE, 0x0F000000C0A80001);

    EXPECT_EQ (0xFFFE, vendor->KgetDSPParameterID (0)->KgetDevicePermID());
    EXPECT_EQ (0x0F000000C0A80001u, vendor->KgetDSPParameterID (0)->KgetDevicePhysicalID());
    // The decision is made for each identifier, not once for the control: this one sits beside a
    // changed one and keeps permID 0 and device 2.
    EXPECT_EQ (0, vendor->KgetDSPParameterID (1)->KgetDevicePermID());
    EXPECT_EQ (2u, vendor->KgetDSPParameterID (1)->KgetDevicePhysicalID());
    EXPECT_EQ (3u, gallenta->KgetFirstDSPParameterID()->KgetDevicePhysicalID());
}

TEST_F (ControlPanelServicesTest, DevicesOfThePageAreCollectedOnceByKind)
{
    addControl (4, servicesTestGeneric (4500000));
    addControl (3, servicesTestGeneric (2500000));
    addControl (4, servicesTestGeneric (4600000));
    addControl (4, servicesTestGeneric (4500000));
    addControl (4, servicesTestVendor (0x11));             // no generic primary identifier
    addControl (3, servicesTestGeneric (2600000));
    addControl (1, servicesTestVendor (0x11), servicesTestVendor (0x22));
    addControl (1, servicesTestVendor (0x22));
    addItem<KDrawingLabelComponent>();

    // The list for the Lua drivers already holds 4600000. Collecting adds to it and does not start
    // afresh, so 4500000 is put behind it, while the page's own 4600000 and the second 4500000 are
    // left out as duplicates. The other list starts empty and shows the order of the children.
    juce::Array<int> luaDrivers { 4600000 }, generic;
    page->KcollectLuaDriverDeviceIDs (luaDrivers);
    page->KcollectGenericDeviceIDs (generic);
    EXPECT_EQ ((juce::Array<int> { 4600000, 4500000 }), luaDrivers);
    EXPECT_EQ ((juce::Array<int> { 2500000, 2600000 }), generic);

    juce::Array<juce::uint64> devices;
    page->KcollectDeviceIDs (devices);
    // 0x11 and 0x22 each occur on two controls and are listed once, in the order in which they
    // were found. The label adds nothing.
    EXPECT_EQ ((juce::Array<juce::uint64> { 0x11, 0x22 }), devices);
}

TEST_F (ControlPanelServicesTest, LuaDriverIDReachesGenericControlsOnly)
{
    auto* generic = addControl (3, servicesTestGeneric (2500000, 4));
    auto* driven = addControl (4, servicesTestGeneric (4500000, 5));
    auto* vendor = addControl (1, servicesTestVendor (0x11));

    // The map leads from permID to the new object ID. The first control has permID 4 and changes
    // to 2700000; the second has permID 5, which is not in the map, and keeps 4500000.
    page->KremapGenericParameterDevices ({ { 4, 2700000u } });
    EXPECT_EQ (2700000u, dynamic_cast<KDSPGenericParameterID*> (generic->KgetFirstDSPParameterID())->KgetProtocol());
    EXPECT_EQ (4500000u, dynamic_cast<KDSPGenericParameterID*> (driven->KgetFirstDSPParameterID())->KgetProtocol());

    // Sets the new ID as the protocol of both controls, whatever it was before, and also turns the
    // control of kind 3 into a Lua-driver control. Kind and protocol change together.
    page->KsetLuaDriverID (4500007);
    for (auto* control : { generic, driven })
    {
        EXPECT_EQ (KControlBaseComponent::kLuaDriverParameter, control->KgetParameterKind());
        EXPECT_EQ (4500007u, dynamic_cast<KDSPGenericParameterID*> (control->KgetFirstDSPParameterID())->KgetProtocol());
    }

    // The vendor control is checked in full, kind, device and module name, because a change to any
    // of them would send its parameter elsewhere.
    EXPECT_EQ (KControlBaseComponent::kVendorParameter, vendor->KgetParameterKind());
    EXPECT_EQ (0x11u, vendor->KgetFirstDSPParameterID()->KgetDevicePhysicalID());
    EXPECT_EQ ("GAIN___0", vendor->KgetFirstDSPParameterID()->KgetModuleDefinitionName());
}

TEST_F (ControlPanelServicesTest, PeriodicReadsGoToPolledThirdPartyAndGenericControls)
{
    const struct
    {
        const char* name;
        // A function, because a control belongs to the page as soon as it is made; the table can
        // be written down before any control exists.
        std::function<ServicesTestControl* ()> add;
        int reads;
    } cases[] = {
        { "3rd party, polled", [this] { return addControl (2, servicesTestThirdParty (true)); }, 1 },
        { "3rd party, not polled", [this] { return addControl (2, servicesTestThirdParty (false)); }, 0 },
        { "generic, polled", [this] { return addControl (3, servicesTestGeneric (2500000)); }, 1 },
        { "generic, not polled", [this] { return addControl (3, servicesTestGeneric (2500000, 0, false)); }, 0 },
        { "Lua driver", [this] { return addControl (4, servicesTestGeneric (4500000)); }, 0 },
        { "vendor", [this] { return addControl (1, servicesTestVendor (1)); }, 0 },
        { "3rd party without identifier", [this] { return addControl (2); }, 0 },
    };

    // Filled in the order of the cases, so that one index serves both when the counts are
    // compared. All controls are on the page before the single read pass.
    std::vector<ServicesTestControl*> controls;
    for (const auto& c : cases)
        controls.push_back (c.add());

    // Reads are requested from kinds 2 and 3 when their identifier is polled. The Lua driver case
    // has a polled identifier too and is still left out because of its kind, and a control without
    // an identifier is passed over.
    page->KreadPeriodicControls();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        EXPECT_EQ (cases[i].reads, controls[i]->reads);
    }
}

TEST_F (ControlPanelServicesTest, AllControlTypesFollowTheOwnersDefinition)
{
    // The flag is the text of a whole attribute and may be empty. The parsed XML is a temporary
    // that lives until the end of the statement, which is long enough for the load to read it
    // through the bare pointer.
    auto calvoria = [] (const char* flag) {
        auto definition = std::make_unique<KCalvoriaDeviceDefinition>();
        definition->KloadXML (KTest::KparseXML (juce::String ("<DEFINITION ID=\"700910\" NAME=\"CTRL\" ") + flag + "/>").get());
        return definition;
    };
    auto pembra = [] (const char* flag) {
        auto definition = std::make_unique<KPembraDeviceDefinition>();
        definition->KloadXML (KTest::KparseXML (juce::String ("<DEFINITION ID=\"700910\" NAME=\"CTRL\" ") + flag + "/>").get());
        return definition;
    };

    const struct
    {
        const char* name;
        KDefinitionLibraryMember library;
        std::function<std::unique_ptr<KObjectDefinition>()> definition;
        // The ID under which the owner's definition is looked up. 700911 differs from the 700910
        // in the XML, so no definition is found and the answer is false. 130026 is allowed
        // although the definition made for that case carries no flag.
        int ownerObjectID;
        bool allows;
    } cases[] = {
        { "Calvoria device with PEMBRA_CTL", K_LIBRARY_CALVORIA_DEVICE, [&] { return calvoria ("PEMBRA_CTL=\"TRUE\""); }, 700910, true },
        { "Calvoria device without", K_LIBRARY_CALVORIA_DEVICE, [&] { return calvoria (""); }, 700910, false },
        { "Pembra device with PEMBRA_CTL", K_LIBRARY_PEMBRA_DEVICE, [&] { return pembra ("PEMBRA_CTL=\"TRUE\""); }, 700910, true },
        { "Pembra device without", K_LIBRARY_PEMBRA_DEVICE, [&] { return pembra ("PEMBRA_CTL=\"FALSE\""); }, 700910, false },
        { "owner without definition", K_LIBRARY_CALVORIA_DEVICE, [&] { return calvoria ("PEMBRA_CTL=\"TRUE\""); }, 700911, false },
        { "Lua driver", K_LIBRARY_CALVORIA_DEVICE, [&] { return calvoria (""); }, 130026, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Registers the definition for this pass only. The next case would otherwise find the one
        // left by the case before it, since most cases use the same ID.
        KTest::KScopedDefinition definition (c.library, c.definition());
        KComponent owner;
        owner.KsetObjectID (c.ownerObjectID);

        page->KsetParent (&owner);
        EXPECT_EQ (c.allows, page->KallowsAllControlTypes());
        // The owner ends with this pass of the loop while the page belongs to the fixture, so the
        // parent has to be taken away before it becomes a dangling pointer.
        page->KsetParent (nullptr);
    }

    // A page without an owner has no definition to ask and answers false.
    EXPECT_FALSE (page->KallowsAllControlTypes());
}

TEST_F (ControlPanelServicesTest, ImagesOfThePageGoIntoTheLoadInOrder)
{
    ASSERT_TRUE (page->KloadXML (*KTest::KparseXML ("<PAGE NAME=\"Lobby\" BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"5..Df.+CH\"/>")));
    ASSERT_TRUE (page->KhasBackgroundImageData());
    // Taken before the images are saved, so that it can be compared with what arrives in the list.
    const auto background = page->KgetBackgroundImageData();

    auto* image = addItem<KDrawingImageComponent>();
    image->KgetImage() = { "logo.png", juce::MemoryBlock ("LOGO", 4), false };
    auto* button = addItem<KControlButtonComponent>();
    button->KgetOffImage() = { "off.png", juce::MemoryBlock ("OFF", 3), false };
    // Has a name but no data. Such a picture keeps its name, uses up no number and is reported in
    // the warning text.
    button->KgetOnImage() = { "on.png", {}, false };
    addItem<KDrawingLabelComponent>();
    auto* pageButton = addItem<KDrawingPageButtonComponent>();
    pageButton->KgetImage() = { "next.png", juce::MemoryBlock ("NEXT", 4), false };

    KCalvoriaPanelImageConfig config;
    int warning = 0;
    juce::String text;
    EXPECT_TRUE (page->KsaveImageFiles (config, warning, text));

    // Numbers are given out as the images are stored, the background first and then the children
    // in page order. on.png is left out, so the page button's picture becomes PanelImage_4 and not
    // PanelImage_5.
    EXPECT_EQ ("PanelImage_1", page->KgetBackgroundImageName());
    EXPECT_TRUE (page->KisSystemImage());
    EXPECT_EQ ("PanelImage_2", image->KgetImage().name);
    EXPECT_EQ ("PanelImage_3", button->KgetOffImage().name);
    EXPECT_EQ ("on.png", button->KgetOnImage().name);
    EXPECT_EQ ("PanelImage_4", pageButton->KgetImage().name);
    // The warning does not make the call fail: it returned true, and the caller has to look at
    // this value to learn of the empty picture.
    EXPECT_EQ (1, warning);
    EXPECT_EQ ("Empty Image detected. Image name:on.png\n", text);

    ASSERT_EQ (4, config.KgetImageList().size());
    juce::MemoryBlock first;
    // The list holds each image as base64 text, so it has to be decoded before it can be compared
    // with the bytes.
    ASSERT_TRUE (first.fromBase64Encoding (config.KgetImageList()[0]));
    EXPECT_EQ (background, first);

    // The renamed background travels with the page's data, which it still holds.
    const auto saved = KTest::KsavedXML (*page);
    EXPECT_TRUE (saved.contains (" BG_IMAGE=\"PanelImage_1\" BG_IMAGE_DATA=\"5..Df.+CH\" SYS=\"TRUE\"")) << saved;
}

TEST_F (ControlPanelServicesTest, BackgroundOnlyGoesIntoTheLoadWhenLoaded)
{
    const struct
    {
        const char* name;
        const char* attributes;
        // Left null where the attributes alone give the state. The last case starts with name and
        // data that would be accepted, and then renames the image, so only the changed mark keeps
        // it out.
        std::function<void (KControlPanelContainer&)> prepare;
    } cases[] = {
        { "no name", "BG_IMAGE_DATA=\"5..Df.+CH\"", nullptr },
        { "no data", "BG_IMAGE=\"hall.png\"", nullptr },
        { "waiting for a new load", "BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"5..Df.+CH\"",
          [] (KControlPanelContainer& p) { p.KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, "stage.png"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto fresh = KProjectFileTest::make<KControlPanelContainer> (servicesTestPageID);
        ASSERT_TRUE (fresh->KloadXML (*KTest::KparseXML (juce::String ("<PAGE NAME=\"P\" ") + c.attributes + "/>")));
        if (c.prepare)
            c.prepare (*fresh);
        // Read after prepare, because the last case has changed the name to stage.png by then.
        const auto name = fresh->KgetBackgroundImageName();

        KCalvoriaPanelImageConfig config;
        int warning = 0;
        juce::String text;
        EXPECT_TRUE (fresh->KsaveImageFiles (config, warning, text));
        EXPECT_EQ (0, config.KgetImageList().size());
        EXPECT_EQ (name, fresh->KgetBackgroundImageName());
        EXPECT_FALSE (fresh->KisSystemImage());
        // A background without data is left out silently. This differs from a button picture
        // without data, which raises the warning.
        EXPECT_EQ (0, warning);
    }
}

TEST_F (ControlPanelServicesTest, BackgroundImageIsLoadedFromFileFolderOrProgram)
{
    KTest::KTemporaryFolder folder;
    const auto elsewhere = folder.KgetFolder().getChildFile ("stage.png");
    // The two pictures differ in size and format, so their bytes cannot be mistaken for each other
    // and the data shows which place was used.
    const auto stage = KTest::KencodePNG (KTest::KmakeTestPicture (3, 2, juce::Image::RGB));
    const auto hall = KTest::KencodeJPEG (KTest::KmakeTestPicture (2, 3, juce::Image::RGB));
    ASSERT_TRUE (elsewhere.replaceWithData (stage.getData(), stage.getSize()));
    // Stored in the application data folder, where the bare name hall.png is to be found without a
    // path.
    ASSERT_TRUE (log.KgetAppData().KgetAppDataFolder().getChildFile ("hall.png").replaceWithData (hall.getData(), hall.getSize()));

    int resourceSize = 0;
    // The compiled-in image is listed with an underscore in place of the dot. The page is given
    // Transparent.png and has to make that change itself.
    const char* resource = KUtility::KgetNamedResource ("Transparent_png", resourceSize);
    ASSERT_NE (nullptr, resource);

    const struct
    {
        const char* name;
        juce::String imageName;
        juce::MemoryBlock expected;
    } cases[] = {
        { "a path", elsewhere.getFullPathName(), stage },
        { "a file of the application data folder", "hall.png", hall },
        { "a compiled-in image", "Transparent.png", juce::MemoryBlock (resource, (size_t) resourceSize) },
    };

    // One page serves all cases, so each load also has to replace the data of the case before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, c.imageName));
        ASSERT_TRUE (page->KisBackgroundImageChanged());

        juce::String error = "untouched";
        EXPECT_TRUE (page->KloadBackgroundImage (error));
        EXPECT_EQ (c.expected, page->KgetBackgroundImageData());
        // A successful load takes the changed mark away. While the mark stands, KsaveImageFiles
        // leaves the background out.
        EXPECT_FALSE (page->KisBackgroundImageChanged());
        EXPECT_TRUE (page->KhasBackgroundImageData());
    }
}

// A page of a project from someone else may name any file of this computer as its background,
// an image item's or a button's picture. Only a picture is taken: the bytes of another file
// (a key, a password file) are refused with the "cannot be opened" text and nothing of them
// is embedded in the next save. A named pipe is refused at once; a reader that waited on it
// would have been handed the probe's text.
TEST_F (ControlPanelServicesTest, PicturesNamingOtherFilesEmbedNothing)
{
    KTest::KTemporaryFolder folder;
    const auto secret = folder.KgetFolder().getChildFile ("id_private.key");
    ASSERT_TRUE (secret.replaceWithText ("PRIVATE KEY 6f1d2c", false, false, nullptr));
    // The pipe carries a .png name, so a matching extension is not enough for a file to be taken
    // as a picture.
    KTest::KFifoOpenProbe pipe (folder.KgetFolder().getChildFile ("pipe.png"));
    // If the probe could not be set up, the pass for the pipe would prove nothing, so the test
    // stops here.
    ASSERT_TRUE (pipe.KisReady());

    for (const auto& named : { secret, pipe.KgetFile() })
    {
        SCOPED_TRACE (named.getFileName());
        const auto path = named.getFullPathName();
        // A new page for each file, so that the saved text holds only the names used in this pass.
        page = KProjectFileTest::make<KControlPanelContainer> (servicesTestPageID);
        ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, path));
        auto* image = addItem<KDrawingImageComponent>();
        ASSERT_TRUE (image->KsetPropertyData (31, path));
        auto* button = addItem<KControlButtonComponent>();
        button->KgetOffImage() = { path, {}, false };

        juce::String error;
        EXPECT_FALSE (page->KloadBackgroundImage (error));
        EXPECT_TRUE (page->KgetBackgroundImageData().isEmpty());

        // The reader's own refusal, before the other places are tried.
        error.clear();
        EXPECT_FALSE (page->KloadImageFile (path, error));
        // This is the reader's message on its own. The search through several places puts "Image
        // File Not Found:" in front of it, as the test for a missing image shows.
        EXPECT_EQ ("Error opening image file :" + path, error);

        EXPECT_FALSE (image->KloadImage (error));
        EXPECT_TRUE (image->KgetImage().data.isEmpty());
        EXPECT_FALSE (button->KloadButtonImageFile (error));
        EXPECT_TRUE (button->KgetOffImage().data.isEmpty());

        juce::MemoryOutputStream saved;
        ASSERT_TRUE (page->KsaveXML (saved, 1, 0, 0));
        const auto text = saved.toString();
        EXPECT_TRUE (text.contains (path)) << "the names stay";
        // The search text is also part of BG_IMAGE_DATA, so it covers the background as well as
        // the items. Empty data is not written as an attribute.
        EXPECT_FALSE (text.contains ("IMAGE_DATA")) << text;
        EXPECT_FALSE (text.contains ("PRIVATE KEY"));
        EXPECT_FALSE (text.contains (KTest::KFifoOpenProbe::kProbeText));
    }
}

TEST_F (ControlPanelServicesTest, BackgroundImageThatIsNowhereKeepsThePreviousData)
{
    ASSERT_TRUE (page->KloadXML (*KTest::KparseXML ("<PAGE NAME=\"Lobby\" BG_IMAGE=\"hall.png\" BG_IMAGE_DATA=\"5..Df.+CH\"/>")));
    const auto previous = page->KgetBackgroundImageData();

    ASSERT_TRUE (page->KsetPropertyData (KControlPanelContainer::kPropertyBackgroundImage, "missing.png"));
    juce::String error;
    EXPECT_FALSE (page->KloadBackgroundImage (error));
    // The message names the path in the application data folder, although only missing.png was
    // asked for.
    EXPECT_EQ ("Image File Not Found:Error opening image file :" + log.KgetAppData().KgetAppDataFolder().getFullPathName() + "/missing.png",
               error);
    EXPECT_EQ (previous, page->KgetBackgroundImageData());
    // Because the mark stays, the old bytes are not put into the image list under the new name,
    // and a later load can still be tried.
    EXPECT_TRUE (page->KisBackgroundImageChanged());

    // Without a name nothing is looked for.
    auto fresh = KProjectFileTest::make<KControlPanelContainer> (servicesTestPageID);
    // The error text still holds the message from the failed load above. The new message has to
    // replace it and not be added to it.
    EXPECT_FALSE (fresh->KloadBackgroundImage (error));
    EXPECT_EQ ("No image name specified. Please retry.", error);
}
