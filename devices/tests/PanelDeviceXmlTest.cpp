#include "devices/tests/PanelDeviceTestWorld.h"

#include "foundation/KByteBlocks.h"
#include "foundation/KXmlEnvelope.h"
#include "foundation/KXmlNames.h"
#include "model/KObjectPropertyList.h"
#include "tests/support/KXmlLint.h"

namespace
{
    using KPanelTest::addControl;

    // Six bytes of a picture, one of them zero, so that the text form carries every bit.
    const juce::uint8 panelXmlLogoBytes[] = { 0x89, 'P', 'N', 'G', 0x00, 0xFF };

    class PanelDeviceXmlTest : public KPanelTest::World
    {
    protected:
        /** A wall controller with its two passwords, a logo, drivers and one wall page. */
        KBrastelDevice& wallController()
        {
            auto& device = place<KBrastelDevice> (KPanelTest::kWallControllerModel, "Lobby Wall");
            EXPECT_TRUE (device.KsetPropertyData (KBrastelDevice::kPasswordProperty, "1234"));
            EXPECT_TRUE (device.KsetPropertyData (KBrastelDevice::kControlPasswordProperty, "0007"));
            device.KsetLogo ("Lobby <Logo> & Co");
            device.KsetLogoData (juce::MemoryBlock (panelXmlLogoBytes, sizeof (panelXmlLogoBytes)));
            device.KaddInstalledDriver (4500012);
            device.KaddInstalledDriver (4500007);
            addPage<BrastelPanelContainer> (device, KBrastelDevice::kPageObjectID, "Wall");
            return device;
        }

        /** A control device with every field set and two DSP devices, the second without a
            hash (the lists as a compile and a file leave them). */
        KPembraControlDevice& controlDevice()
        {
            auto& device = place<KPembraControlDevice> (KPanelTest::kControlModel, "Desk Control");
            EXPECT_TRUE (device.KloadXMLAttribute (*KTest::KparseXML ("<PEMBRA_CONTROL_DEVICE COMP_ID=\"2\" NAME=\"Desk Control\" SCREEN_MENU=\"TRUE\""
                                                                      " DSP_DEVICES=\"11259375 18446744073709551600\""
                                                                      " DSP_HASH_0=\"0123456789abcdef0123456789ABCDEF\"/>")));
            EXPECT_TRUE (device.KsetPropertyData (KPembraControlDevice::kPasswordProperty, "a\"b"));
            EXPECT_TRUE (device.KsetPropertyData (KPembraControlDevice::kLoadPasswordProperty, "Lp-7731"));
            EXPECT_TRUE (device.KsetPropertyData (KPembraControlDevice::kAccessPasswordProperty, "x<y"));
            EXPECT_TRUE (device.KsetPropertyData (KPembraControlDevice::kAccessTimeoutProperty, 30));
            device.KaddInstalledDriver (4500012);
            addPage<KPembraControlPanelContainer> (device, KPembraControlDevice::kPageObjectID, "Page 1");
            return device;
        }

        static juce::String element (KBaseObject& device)
        {
            juce::MemoryOutputStream stream;
            EXPECT_TRUE (device.KsaveXML (stream, 1, 0, 0));
            return stream.toString();
        }

        /** The device file written into the application data folder, checked by xmllint and
            its envelope type. */
        juce::String deviceFile (const std::function<bool (const juce::File&)>& save, const char* name, int type)
        {
            const auto file = appData().getChildFile (name);
            EXPECT_TRUE (save (file));
            juce::String diagnostics;
            EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;
            juce::String application, version;
            int oem = 0;
            EXPECT_EQ (type, KUtility::KreadXMLFileHeader (file, application, version, oem));
            EXPECT_FALSE (appData().getChildFile (juce::String ("temp_") + name).exists());
            return file.loadFileAsString();
        }
    };
}

// The two elements as the project file holds them, each read back by a second parser and into
// a new device that writes them again byte for byte.
TEST_F (PanelDeviceXmlTest, ElementsAreWrittenAsTheProjectFileHoldsThem)
{
    auto& wall = wallController();
    const auto wallText = element (wall);
    KPembraLoadTest::expectGolden ("BrastelDeviceElement.xml", wallText);
    EXPECT_NE (nullptr, KTest::KexpectWellFormedInEnvelope (wallText));

    auto& control = controlDevice();
    const auto controlText = element (control);
    KPembraLoadTest::expectGolden ("PembraControlDeviceElement.xml", controlText);
    EXPECT_NE (nullptr, KTest::KexpectWellFormedInEnvelope (controlText));

    const auto wallRead = KTest::KparseXML (wallText);
    auto wallAgain = KObjectFactory::KcreateObjectAs<KBrastelDevice> (KPanelTest::kWallControllerModel, project.get(), nullptr);
    ASSERT_TRUE (wallAgain->KloadXML (*wallRead));
    EXPECT_EQ (wallText, element (*wallAgain));
    EXPECT_TRUE (KUtility::KsameBytes (wall.KgetLogoData(), wallAgain->KgetLogoData()));
    EXPECT_EQ ("Lobby <Logo> & Co", wallAgain->KgetLogo());

    const auto controlRead = KTest::KparseXML (controlText);
    auto controlAgain = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (KPanelTest::kControlModel, project.get(), nullptr);
    ASSERT_TRUE (controlAgain->KloadXML (*controlRead));
    EXPECT_EQ (controlText, element (*controlAgain));
    EXPECT_EQ ("x<y", controlAgain->KgetAccessPassword());
    EXPECT_EQ (2, controlAgain->KgetDSPHashes().size());
    EXPECT_EQ ("0123456789abcdef0123456789ABCDEF", controlAgain->KgetDSPHashes()[0]);
    EXPECT_TRUE (controlAgain->KgetDSPHashes()[1].isEmpty());
}

// The per-device files: the envelope (13 for the wall controller, 3 for the control device)
// around the device element; the temporary file does not stay.
TEST_F (PanelDeviceXmlTest, DeviceFilesAreEnvelopedDeviceElements)
{
    auto& wall = wallController();
    KPembraLoadTest::expectGolden (
        "BrastelDevice.xml",
        deviceFile ([&wall] (const juce::File& f) { return wall.KsaveBrastelDeviceXML (f); }, "BrastelDevice.xml", K_XML_TYPE_WALL_CONTROLLER));

    auto& control = controlDevice();
    const auto text = deviceFile ([&control] (const juce::File& f) { return control.KsavePembraControlDeviceXML (f); },
                                  "PembraControlDevice.xml", K_XML_TYPE_CONTROL_PANEL);
    KPembraLoadTest::expectGolden ("PembraControlDevice.xml", text);

    // The processor reads its embedded controller back from such a file.
    auto again = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (KPanelTest::kControlModel, project.get(), nullptr);
    ASSERT_TRUE (again->KloadPembraControlDeviceXML (appData().getChildFile ("PembraControlDevice.xml").getFullPathName()));
    EXPECT_EQ (control.KgetDSPDevices(), again->KgetDSPDevices());
    EXPECT_EQ (1, again->KgetNumChildren());

    EXPECT_FALSE (again->KloadPembraControlDeviceXML (appData().getChildFile ("missing.xml").getFullPathName()));
    EXPECT_TRUE (log.Kcontains ("KPembraControlDevice::KloadPembraControlDeviceXML: Panel Device file does not exists!"));

    // A target that cannot be replaced fails the save with its step and keeps the folder.
    const auto folder = appData().getChildFile ("occupied");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (wall.KsaveBrastelDeviceXML (folder));
    EXPECT_FALSE (control.KsavePembraControlDeviceXML (folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (log.Kcontains ("KBrastelDevice::KsaveBrastelDeviceXML: Error"));
    EXPECT_TRUE (log.Kcontains ("KPembraControlDevice::KsavePembraControlDeviceXML: Error"));

    // The passwords reach the files but never the log.
    for (const char* secret : { "1234", "0007", "x<y", "x&lt;y", "Lp-7731" })
        EXPECT_FALSE (log.Kcontains (secret)) << secret;
}

// What an element that lacks attributes, or carries odd ones, loads as.
TEST_F (PanelDeviceXmlTest, MissingAndOddAttributesLoadAsTheirDefaults)
{
    struct Case
    {
        const char* attributes;
        bool screenMenu;
        juce::int32 timeout;
        juce::Array<int> drivers;
        juce::Array<juce::uint64> devices;
        juce::StringArray hashes;
    };
    const Case cases[] = {
        { "", false, -1, {}, {}, {} },
        { " SCREEN_MENU=\"TRUE\" ACCESS_TIMEOUT=\"0\"", true, 0, {}, {}, {} },
        { " SCREEN_MENU=\"true\" INSTALLED_DRIVERS=\"12 7\t12\"", false, -1, { 12, 7, 12 }, {}, {} },
        { " INSTALLED_DRIVERS=\"x 5\"", false, -1, { 0, 5 }, {}, {} },
        { " DSP_DEVICES=\"18446744073709551615\n42\" DSP_HASH_0=\"ab\"", false, -1, {}, { 0xFFFFFFFFFFFFFFFFull, 42 }, { "ab", "" } },
        { " DSP_HASH_0=\"ab\"", false, -1, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto device = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (KPanelTest::kControlModel, project.get(), nullptr);
        ASSERT_TRUE (device->KloadXMLAttribute (*KTest::KparseXML (juce::String ("<PEMBRA_CONTROL_DEVICE") + c.attributes + "/>")));
        EXPECT_EQ (c.screenMenu, device->KisScreenMenu());
        EXPECT_EQ (c.timeout, device->KgetAccessTimeout());
        EXPECT_EQ (c.drivers, device->KgetInstalledDrivers());
        EXPECT_EQ (c.devices, device->KgetDSPDevices());
        EXPECT_EQ (c.hashes, device->KgetDSPHashes());
    }

    // A new device writes SCREEN_MENU="TRUE" and no time-out; a logo text the decoder refuses loads empty.
    auto fresh = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (KPanelTest::kControlModel, project.get(), nullptr);
    juce::MemoryOutputStream attributes;
    ASSERT_TRUE (fresh->KsaveXMLAttribute (attributes, 0, 0));
    EXPECT_TRUE (attributes.toString().endsWith (" SCREEN_MENU=\"TRUE\""));

    // Logo text whose count is not the one its characters encode loads no picture: the
    // decoder would otherwise allocate the count the file states.
    struct Logo
    {
        const char* text;
        size_t bytes;
    };
    const Logo logos[] = { { "1.AB", 1 }, { "6.IBkSGAv+", 6 }, { "99.AB", 0 }, { "2.AB", 0 }, { "-5.AB", 0 },
                           { "4294967297.AB", 0 }, { "x.AB", 0 }, { ".AB", 0 } };
    for (const auto& l : logos)
    {
        SCOPED_TRACE (l.text);
        auto wall = KObjectFactory::KcreateObjectAs<KBrastelDevice> (KPanelTest::kWallControllerModel, project.get(), nullptr);
        ASSERT_TRUE (wall->KloadXMLAttribute (*KTest::KparseXML (juce::String ("<BRASTEL_DEVICE LOGO_DATA=\"") + l.text
                                                                  + "\" INSTALLED_DRIVERS=\"3 3\"/>")));
        EXPECT_EQ (l.bytes, wall->KgetLogoData().getSize());
        EXPECT_EQ ((juce::Array<int> { 3, 3 }), wall->KgetInstalledDrivers());
    }
}

// The wall controller's passwords are empty or four digits; anything else is refused with the
// warning and the old value stays. The control device's take any text.
TEST_F (PanelDeviceXmlTest, WallControllerPasswordsAreFourDigits)
{
    auto& wall = place<KBrastelDevice> (KPanelTest::kWallControllerModel, "Lobby Wall");
    ASSERT_TRUE (wall.KsetPropertyData (KBrastelDevice::kControlPasswordProperty, "4321"));

    struct Case
    {
        const char* text;
        bool taken;
    };
    const Case cases[] = { { "123a", false }, { "12345", false }, { "12 4", false }, { "", true }, { "0000", true } };
    juce::String expected = "4321";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto asked = answerer.KgetRequests().size();
        EXPECT_EQ (c.taken, wall.KsetPropertyData (KBrastelDevice::kControlPasswordProperty, c.text));
        if (c.taken)
            expected = c.text;
        EXPECT_EQ (expected, wall.KgetControlPassword());
        ASSERT_EQ (asked + (c.taken ? 0u : 1u), answerer.KgetRequests().size());
        if (! c.taken)
        {
            EXPECT_EQ ("Password must be 4 numeric digits.", answerer.KgetRequests().back().message);
        }
    }

    auto& control = place<KPembraControlDevice> (KPanelTest::kControlModel, "Desk Control");
    EXPECT_TRUE (control.KsetPropertyData (KPembraControlDevice::kPasswordProperty, "12a"));
    EXPECT_EQ ("12a", control.KgetPassword());
    EXPECT_FALSE (control.KsetPropertyData (9999, "x"));
    EXPECT_FALSE (log.Kcontains ("12a"));
}

// Clones copy the passwords, logo, time-out and screen menu, never the lists.
TEST_F (PanelDeviceXmlTest, ClonesCopyTheFieldsButNotTheLists)
{
    auto& wall = wallController();
    auto wallClone = KObjectFactory::KcreateObjectAs<KBrastelDevice> (KPanelTest::kWallControllerModel, project.get(), nullptr);
    wall.KobjectClone (wallClone.get(), false);
    EXPECT_EQ ("1234", wallClone->KgetPassword());
    EXPECT_EQ ("0007", wallClone->KgetControlPassword());
    EXPECT_TRUE (KUtility::KsameBytes (wall.KgetLogoData(), wallClone->KgetLogoData()));
    EXPECT_TRUE (wallClone->KgetInstalledDrivers().isEmpty());

    auto& control = controlDevice();
    ASSERT_TRUE (control.KsetPropertyData (KPembraControlDevice::kScreenMenuProperty, false));
    auto controlClone = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (KPanelTest::kControlModel, project.get(), nullptr);
    control.KobjectClone (controlClone.get(), false);
    EXPECT_EQ (30, controlClone->KgetAccessTimeout());
    EXPECT_FALSE (controlClone->KisScreenMenu());
    EXPECT_EQ ("x<y", controlClone->KgetAccessPassword());
    EXPECT_TRUE (controlClone->KgetDSPDevices().isEmpty());
    EXPECT_TRUE (controlClone->KgetInstalledDrivers().isEmpty());

    wall.KobjectClone (controlClone.get(), false);
    EXPECT_TRUE (log.Kcontains ("KBrastelDevice::KobjectClone: Invalid object type!"));
}

// The wall-panel I/O unit is a wall controller in all but its object ID.
TEST_F (PanelDeviceXmlTest, WallPanelUnitIsAWallController)
{
    auto& unit = place<KBrastelDevice> (KPanelTest::kWallPanelModel, "Corridor Panel");
    EXPECT_NE (nullptr, dynamic_cast<KJovFennaDevice*> (&unit));
    addPage<BrastelPanelContainer> (unit, KBrastelDevice::kPageObjectID, "Wall");
    EXPECT_TRUE (unit.KsetPropertyData (KBrastelDevice::kPasswordProperty, "2468"));

    const auto text = element (unit);
    EXPECT_TRUE (text.startsWith ("\n<BRASTEL_DEVICE DEF_ID=\"701026\""));
    auto again = KObjectFactory::KcreateObjectAs<KJovFennaDevice> (KPanelTest::kWallPanelModel, project.get(), nullptr);
    ASSERT_NE (nullptr, again);
    ASSERT_TRUE (again->KloadXML (*KTest::KparseXML (text)));
    EXPECT_EQ (1, again->KgetNumChildren());
    EXPECT_EQ ("2468", again->KgetPassword());
    EXPECT_EQ (text, element (*again));
}
