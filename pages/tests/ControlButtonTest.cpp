#include "compiler/images/KCalvoriaPanelImageConfig.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlButtonComponent.h"
#include "proxies/KDSPProxy.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestPictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
    // A level in hundredths and a mode switch of three named values.
    const char* const buttonTestModule = R"XML(<DEFINITION ID="9132" NAME="BTNLVL_0" DESC="Level" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="2" NAME="Level" VT="0" DEFAULT="250" D_MIN="100" D_MAX="1000" D_STEP="5" PRECISION="2" UNIT="dB"/>
      <DSP_PARAMETER ID="3" NAME="Mode" VT="0" DEFAULT="0" D_MIN="0" D_MAX="2" D_STEP="1" MAP_STR="TRUE" STR_0="Off" STR_1="Auto" STR_2="On"/>
    </DEFINITION>)XML";

    constexpr int buttonTestObjectID = 112005;

    /** A button as the factory makes it, bound to one parameter of the module (none for 0). */
    std::unique_ptr<KControlButtonComponent> buttonTestMake (int parameter = 0)
    {
        auto button = std::make_unique<KControlButtonComponent>();
        button->KsetObjectID (buttonTestObjectID);
        button->KobjectInitialize();
        if (parameter != 0)
        {
            auto identifier = std::make_unique<KDSPKelvanParameterID>();
            identifier->KsetModuleDefinitionName ("BTNLVL_0");
            identifier->KsetModuleID (2);
            identifier->KsetParameterNumber ((juce::uint8) parameter);
            identifier->KupdateParameterKey();
            button->KappendDSPParameterID (std::move (identifier));
            button->KupdateDSPParameterCache();
        }
        return button;
    }

    std::unique_ptr<KControlButtonComponent> buttonTestLoaded (const juce::String& xml)
    {
        auto button = buttonTestMake();
        auto element = KTest::KparseXML (xml);
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
        {
            EXPECT_TRUE (button->KloadXML (*element)) << xml;
        }
        return button;
    }

    /** The property numbers of the button's part that the list holds. */
    std::set<int> buttonTestOffered (KControlButtonComponent& button)
    {
        KObjectPropertyList list;
        EXPECT_TRUE (button.KgetPropertyData (list, true, true));
        std::set<int> offered;
        for (int number : { 7, 26, 27, 32, 78, 79, 80, 81, 82, 88, 176, 177 })
            if (list[number].set)
                offered.insert (number);
        return offered;
    }

    class ControlButtonTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDSPProxy::KclearReleasePending(); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KScopedDSPRecordingProxies recording;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition buttonDefinition { K_LIBRARY_CONTROL, buttonTestObjectID, "ToggleButton", "Toggle button" };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (buttonTestModule) };
    };
}

// Each style offers the labels, images, colour, action value and times its table row names.
TEST_F (ControlButtonTest, EachStyleOffersItsOwnProperties)
{
    const struct
    {
        int type;
        std::set<int> offered;
    } cases[] = {
        { 1, { 26, 32, 79, 88 } },
        { 2, { 7, 26, 32, 79, 88 } },
        { 3, { 7, 26, 32, 79, 88 } },
        { 4, { 32, 78, 79, 88 } },
        { 5, { 7, 32, 78, 79, 82, 88 } },
        { 6, { 7, 32, 78, 79, 82, 88 } },
        { 7, { 7, 26, 32, 81, 88 } },
        { 8, { 7, 32, 80, 81, 88 } },
        { 9, { 7, 26, 32, 79, 88 } },
        { 10, { 7, 32, 78, 79, 82, 88 } },
        { 11, { 7, 32, 78, 79, 82, 88, 176, 177 } },
        { 12, { 7, 32, 80, 81, 88, 176, 177 } },
        { 13, { 7, 32, 78, 79, 82, 88, 176, 177 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto button = buttonTestMake (2);
        button->KsetButtonType (c.type);
        EXPECT_EQ (c.offered, buttonTestOffered (*button));
    }

    // A parameter with value texts offers the action value as a choice, set to its text.
    auto mode = buttonTestMake (3);
    mode->KsetActionValue (2);
    KObjectPropertyList list;
    ASSERT_TRUE (mode->KgetPropertyData (list, true, true));
    EXPECT_FALSE (list[26].set);
    ASSERT_TRUE (list[27].set);
    EXPECT_EQ (juce::StringArray ({ "Off", "Auto", "On" }), list[27].choiceTexts);
    EXPECT_EQ (juce::String ("On"), list[27].value.toString());

    // Read-only unless both flags are set and the control is editable.
    auto locked = buttonTestMake (2);
    KObjectPropertyList lockedList;
    ASSERT_TRUE (locked->KgetPropertyData (lockedList, true, false));
    EXPECT_TRUE (lockedList[88].readOnly);
    EXPECT_TRUE (lockedList[79].readOnly);
}

TEST_F (ControlButtonTest, EditsChangeTheButtonAndReportOnlyRealChanges)
{
    auto button = buttonTestMake (2);

    // Hold time: kept at 50 or more; the value given is what is compared.
    EXPECT_TRUE (button->KsetPropertyData (176, 20));
    EXPECT_EQ (50, button->KgetMinimumHoldTime());
    EXPECT_FALSE (button->KsetPropertyData (176, 50));
    EXPECT_TRUE (button->KsetPropertyData (176, 120));
    EXPECT_EQ (120, button->KgetMinimumHoldTime());

    // Repeat time: no lower bound.
    EXPECT_TRUE (button->KsetPropertyData (177, -5));
    EXPECT_EQ (-5, button->KgetRepeatTime());
    EXPECT_FALSE (button->KsetPropertyData (177, -5));

    // Texts always count as a change; image names wait for a reload; "DEFAULT" clears the colour.
    EXPECT_TRUE (button->KsetPropertyData (79, "Mute"));
    EXPECT_TRUE (button->KsetPropertyData (79, "Mute"));
    EXPECT_TRUE (button->KsetPropertyData (78, "Live"));
    EXPECT_EQ (juce::String ("Mute"), button->KgetOffLabel());
    EXPECT_EQ (juce::String ("Live"), button->KgetOnLabel());
    EXPECT_TRUE (button->KsetPropertyData (81, "off.png"));
    EXPECT_TRUE (button->KisOffImageToReload());
    EXPECT_FALSE (button->KisOnImageToReload());
    EXPECT_TRUE (button->KsetPropertyData (80, "on.png"));
    EXPECT_TRUE (button->KisOnImageToReload());
    EXPECT_TRUE (button->KsetPropertyData (82, "darkred"));
    EXPECT_EQ (juce::String ("darkred"), button->KgetOffColour());
    EXPECT_TRUE (button->KsetPropertyData (82, "DEFAULT"));
    EXPECT_TRUE (button->KgetOffColour().isEmpty());
    EXPECT_TRUE (button->KsetPropertyData (32, true));
    EXPECT_TRUE (button->KisReverse());
    EXPECT_TRUE (button->KisModified());

    // The action value as a text: a decimal in display units, held within the range.
    EXPECT_TRUE (button->KsetPropertyData (26, "3.5"));
    EXPECT_EQ (350, button->KgetActionValue());
    EXPECT_FALSE (button->KsetPropertyData (26, "3.5"));
    EXPECT_FALSE (button->KsetPropertyData (26, "loud"));
    EXPECT_FALSE (button->KsetPropertyData (300, 1)) << "numbers neither the control nor the button knows";

    // The action value as a choice: the value list holds each value plus one.
    auto mode = buttonTestMake (3);
    EXPECT_TRUE (mode->KsetPropertyData (27, "Auto"));
    EXPECT_EQ (1, mode->KgetActionValue());
    EXPECT_FALSE (mode->KsetPropertyData (27, "Auto"));
    EXPECT_FALSE (mode->KsetPropertyData (27, "Loud"));
}

// The style decides the always-send flag and, between action and other styles, the action
// value and the limits.
TEST_F (ControlButtonTest, StyleChangesSetActionValueLimitsAndAlwaysSend)
{
    auto button = buttonTestMake (2);
    EXPECT_TRUE (button->KisAlwaysSend());
    EXPECT_FALSE (button->KisEnabled()) << "the online state starts off";

    EXPECT_TRUE (button->KsetPropertyData (88, 4));
    EXPECT_EQ (-1, button->KgetActionValue());
    EXPECT_FALSE (button->KisAlwaysSend());
    EXPECT_FALSE (button->KsetPropertyData (88, 4));

    button->KsetMaximum (800);
    button->KsetMinimum (200);
    EXPECT_TRUE (button->KsetPropertyData (88, 7));
    EXPECT_EQ (200, button->KgetActionValue()) << "the effective minimum before the limits are released";
    EXPECT_EQ (KControlBaseComponent::kUnsetMaximum, button->KgetMaximum());
    EXPECT_EQ (KControlBaseComponent::kUnsetMinimum, button->KgetMinimum());
    EXPECT_EQ (KControlBaseComponent::kUnsetStep, button->KgetStep());
    EXPECT_TRUE (button->KisAlwaysSend());

    button->KsetMaximum (900);
    EXPECT_TRUE (button->KsetPropertyData (88, 2));
    EXPECT_EQ (200, button->KgetActionValue()) << "action to action keeps the value";
    EXPECT_EQ (KControlBaseComponent::kUnsetMaximum, button->KgetMaximum());

    EXPECT_TRUE (button->KsetPropertyData (88, 5));
    EXPECT_TRUE (button->KsetPropertyData (88, 11));
    EXPECT_FALSE (button->KisAlwaysSend());

    // Loading switches the flag on for action styles and never off.
    const struct
    {
        const char* attributes;
        bool startsOn;
        bool alwaysSend;
    } loads[] = {
        { " BUTTON_TYPE=\"9\"", false, true },
        { " DEF_NAME=\"ActionRoundButton\"", false, true },
        { " DEF_NAME=\"ToggleColorButton\"", false, false },
        { " BUTTON_TYPE=\"4\"", true, true },
    };
    for (const auto& load : loads)
    {
        SCOPED_TRACE (load.attributes);
        auto loaded = buttonTestMake();
        loaded->KsetAlwaysSend (load.startsOn);
        ASSERT_TRUE (loaded->KloadXML (*KTest::KparseXML (juce::String ("<COMPONENT DEF_ID=\"112005\"") + load.attributes + "/>")));
        EXPECT_EQ (load.alwaysSend, loaded->KisAlwaysSend());
    }
}

// A button of each family written, read back and written again gives the same bytes and the
// same fields.
TEST_F (ControlButtonTest, EveryStyleFamilyReadsBackItsFields)
{
    const juce::uint8 picture[] = { 0x89, 'P', 'N', 'G', 0, 7 };

    for (int type : { 1, 5, 11, 12 })
    {
        SCOPED_TRACE (type);
        auto button = buttonTestMake();
        button->KsetButtonType (type);
        button->KsetOffLabel ("Off \"1\"");
        button->KsetOnLabel ("On <1>");
        button->KsetOffColour ("#ff0000");
        button->KsetReverse (true);
        button->KsetMinimumHoldTime (75);
        button->KsetRepeatTime (300);
        button->KgetOffImage() = { "off.png", juce::MemoryBlock (picture, sizeof (picture)), false };
        button->KgetOnImage() = { "on.png", juce::MemoryBlock (picture, 4), true };

        const auto saved = KTest::KsavedXML (*button);
        auto again = buttonTestLoaded (saved);
        EXPECT_EQ (saved, KTest::KsavedXML (*again));
        EXPECT_EQ (type, again->KgetButtonType());
        EXPECT_EQ (button->KgetOffLabel(), again->KgetOffLabel());
        EXPECT_EQ (button->KgetOnLabel(), again->KgetOnLabel());
        EXPECT_EQ (button->KgetOffColour(), again->KgetOffColour());
        EXPECT_TRUE (again->KisReverse());
        EXPECT_EQ (75, again->KgetMinimumHoldTime());
        EXPECT_EQ (300, again->KgetRepeatTime());

        const bool images = type == 12;
        // Compared as text: the framework compares two empty blocks through a null pointer.
        EXPECT_EQ (images ? button->KgetOffImage().data.toBase64Encoding() : juce::MemoryBlock().toBase64Encoding(),
                   again->KgetOffImage().data.toBase64Encoding());
        EXPECT_EQ (images ? button->KgetOnImage().data.toBase64Encoding() : juce::MemoryBlock().toBase64Encoding(),
                   again->KgetOnImage().data.toBase64Encoding());
        EXPECT_EQ (images ? juce::String ("on.png") : juce::String(), again->KgetOnImage().name);
    }
}

// Picture files are read whole up to 2 MiB; a relative name is never looked for in the
// working directory.
TEST_F (ControlButtonTest, ImageReaderTakesFilesUpToTheLimit)
{
    juce::TemporaryFile limit (".png"), above (".png");
    const auto picture = KTest::KmakePNGOfSize (2097152);
    ASSERT_TRUE (limit.getFile().replaceWithData (picture.getData(), picture.getSize()));
    const auto larger = KTest::KmakePNGOfSize (2097153);
    ASSERT_TRUE (above.getFile().replaceWithData (larger.getData(), larger.getSize()));

    auto button = buttonTestMake();
    juce::String error = "earlier";
    EXPECT_TRUE (button->KreadButtonImageData (limit.getFile().getFullPathName(), error));
    EXPECT_EQ (picture, button->KgetOffImage().data);
    EXPECT_EQ (juce::String ("earlier"), error) << "left as it was on success";

    EXPECT_FALSE (button->KreadButtonOnImageData (above.getFile().getFullPathName(), error));
    EXPECT_EQ (juce::String ("Image File larger than 2M image size limit, size =2097153"), error);
    EXPECT_TRUE (button->KgetOnImage().data.isEmpty());

    const struct
    {
        juce::String name;
        juce::String error;
    } refused[] = {
        { "", "Image File Not Found:" },
        { "hall.png", "Image File Not Found:hall.png" },
        { limit.getFile().getParentDirectory().getFullPathName(),
          "Image File Not Found:" + limit.getFile().getParentDirectory().getFullPathName() },
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.name);
        EXPECT_FALSE (button->KreadButtonImageData (r.name, error));
        EXPECT_EQ (r.error, error);
        EXPECT_EQ (picture, button->KgetOffImage().data) << "the bytes are kept";
    }
}

// A plain button has no pictures: a panel's image load gets nothing from it and the project
// keeps the button as it was.
TEST_F (ControlButtonTest, ButtonWithoutPicturesAddsNothingToPanelImages)
{
    auto button = buttonTestMake();
    const auto before = KTest::KsavedXML (*button);

    KCalvoriaPanelImageConfig config;
    int flag = 0;
    juce::String text;
    EXPECT_TRUE (button->KsavePanelImages (config, flag, text));

    EXPECT_TRUE (config.KgetImageList().isEmpty());
    EXPECT_EQ (0, flag);
    EXPECT_TRUE (text.isEmpty());
    EXPECT_TRUE (button->KgetOffImage().name.isEmpty());
    EXPECT_EQ (before, KTest::KsavedXML (*button));
}
