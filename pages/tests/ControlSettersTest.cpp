/*
 * Checks what control setters and loaders store: range limits with and without a parameter
 * definition, the extra fields of dials and wall controllers through cloning, the splitting of
 * option texts, and the places a button image is read from. The fixture sets up core objects, a
 * log capture and one module definition anew for each test. The log capture has two uses, as tests
 * count the lines it caught and the image test puts its files in its application data folder. Most
 * expectations stand in tables whose rows work on fresh controls.
 */
#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "pages/KControlBrastelControlComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/tests/KPagesTestModule.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KTestPictures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A parameter of range 0 to 240 with a step of 5.
    const char* const settersModule = R"XML(<DEFINITION ID="9108" NAME="SETTERS0" DESC="Setters" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="1" NAME="Delay" VT="0" DEFAULT="0" D_MIN="0" D_MAX="240" D_STEP="5"/>
    </DEFINITION>)XML";

    // The module name and parameter number must agree with settersModule, because the limits
    // expected of a bound control, 0, 240 and 5, come from that entry.
    std::unique_ptr<KDSPKelvanParameterID> settersVendor()
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("SETTERS0");
        identifier->KsetParameterNumber (1);
        identifier->KupdateParameterKey();
        return identifier;
    }

    // A block of one repeated byte, for tests that only ask whether the same bytes come back.
    juce::MemoryBlock settersBytes (size_t size, char fill)
    {
        juce::MemoryBlock bytes (size);
        bytes.fillWith ((juce::uint8) fill);
        return bytes;
    }

    /** Changes the working directory for one test and puts it back. */
    class SettersWorkingFolder
    {
    public:
        explicit SettersWorkingFolder (const juce::File& folder) { folder.setAsCurrentWorkingDirectory(); }
        // Also runs when a failed ASSERT leaves the test early, so later tests do not start in a
        // folder that is gone.
        ~SettersWorkingFolder() { previous.setAsCurrentWorkingDirectory(); }

    private:
        // The initialiser runs before the constructor body, so it reads the old directory before
        // the change.
        juce::File previous { juce::File::getCurrentWorkingDirectory() };
    };

    // Members are built from top to bottom and destroyed in reverse, so the core objects are there
    // before the definition is registered and until after it is gone.
    class ControlSettersTest : public ::testing::Test
    {
    protected:
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { 2 };
        KTest::KScopedDefinition module { K_LIBRARY_DSP, KTest::KdspModuleDefinition (settersModule) };
    };
}

TEST_F (ControlSettersTest, LimitsAreHeldWithinTheBoundDefinition)
{
    using Setter = void (KControlBaseComponent::*) (juce::int32) noexcept;
    using Getter = juce::int32 (KControlBaseComponent::*)() const noexcept;
    const struct
    {
        const char* name;
        // Member pointers let one loop run all three pairs of setter and getter. Since C++17
        // noexcept is part of the type, so a setter or getter that loses it no longer fits the
        // table.
        Setter set;
        Getter get;
        juce::int32 value;
        // The definition caps the maximum from above and the minimum and step from below: 1000
        // becomes 240, -50 becomes 0 and a step of 2 becomes 5, while a step of 8 stays. An unset
        // step takes the definition's 5. Without a definition the value is stored as given.
        juce::int32 bound, unbound;
    } cases[] = {
        { "maximum above the definition's", &KControlBaseComponent::KsetMaximum, &KControlBaseComponent::KgetMaximum, 1000, 240, 1000 },
        { "maximum within it", &KControlBaseComponent::KsetMaximum, &KControlBaseComponent::KgetMaximum, 100, 100, 100 },
        { "minimum below the definition's", &KControlBaseComponent::KsetMinimum, &KControlBaseComponent::KgetMinimum, -50, 0, -50 },
        { "minimum within it", &KControlBaseComponent::KsetMinimum, &KControlBaseComponent::KgetMinimum, 20, 20, 20 },
        { "unset step", &KControlBaseComponent::KsetStep, &KControlBaseComponent::KgetStep, KControlBaseComponent::kUnsetStep, 5,
          KControlBaseComponent::kUnsetStep },
        { "a step below the definition's", &KControlBaseComponent::KsetStep, &KControlBaseComponent::KgetStep, 2, 5, 2 },
        { "a step above it", &KControlBaseComponent::KsetStep, &KControlBaseComponent::KgetStep, 8, 8, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bound = KPagesTest::KmakeBoundControl (KControlBaseComponent::kVendorParameter, settersVendor());
        // Without a definition this control would behave like the unbound one, and the bound
        // column would test nothing.
        ASSERT_NE (nullptr, bound->KgetParameterDefinition());
        KControlBaseComponent unbound;
        unbound.KobjectInitialize();
        bound->KsetModified (false);

        ((*bound).*c.set) (c.value);
        (unbound.*c.set) (c.value);
        EXPECT_EQ (c.bound, ((*bound).*c.get)());
        EXPECT_EQ (c.unbound, (unbound.*c.get)());
        EXPECT_FALSE (bound->KisModified()) << "the callers mark the change";
    }
}

TEST_F (ControlSettersTest, DialsAndWallControllersAreMadeAsTheirOwnClassesAndKeepTheirFields)
{
    auto dial = KObjectFactory::KcreateObjectAs<KControlDialComponent> (112000, nullptr, nullptr);
    ASSERT_NE (nullptr, dial);
    dial->KsetDialType (3);
    EXPECT_EQ (3, dial->KgetDialType());
    dial->KsetHorizontalSimpleSliderType();
    EXPECT_EQ (KControlDialComponent::kHorizontalSimpleSliderStyle, dial->KgetDialType());

    KControlDialComponent dialCopy;
    dial->KobjectClone (&dialCopy, false);
    EXPECT_EQ (KControlDialComponent::kHorizontalSimpleSliderStyle, dialCopy.KgetDialType());

    auto wall = KObjectFactory::KcreateObjectAs<KControlBrastelControlComponent> (113003, nullptr, nullptr);
    ASSERT_NE (nullptr, wall);
    // The label is checked before the image name, because once the image name has set the flag the
    // label's lack of effect could no longer be seen.
    wall->KsetModified (false);
    wall->KsetBrastelLabel ("Zone 1");
    EXPECT_FALSE (wall->KisModified());
    wall->KsetImageName ("zone.bmp");
    EXPECT_TRUE (wall->KisModified()) << "the image name alone marks the control";
    *wall->KgetImageDataAddress() = settersBytes (384, 0x5a);
    *wall->KgetActionTypeAddress() = 2;

    KControlBrastelControlComponent wallCopy;
    // The object called is the source and the argument is the target that gets filled.
    wall->KobjectClone (&wallCopy, false);
    EXPECT_EQ ("Zone 1", wallCopy.KgetBrastelLabel());
    EXPECT_EQ ("zone.bmp", *wallCopy.KgetImageNameAddress());
    EXPECT_EQ (2, wallCopy.KgetActionType());
    // The size is settled first, with an ASSERT, before the block below is built from the copy's
    // pointer and size.
    ASSERT_EQ (384u, wallCopy.KgetImageDataSize());
    EXPECT_EQ (settersBytes (384, 0x5a), juce::MemoryBlock (wallCopy.KgetImageData(), wallCopy.KgetImageDataSize()));

    // A plain control is no clone target of either class.
    KControlBaseComponent plain;
    dial->KobjectClone (&plain, false);
    wall->KobjectClone (&plain, false);
    // Exactly one line for each class: the refused clone logged it, and the successful clones
    // above logged none.
    EXPECT_EQ (1, log.KcountLines ("KControlDialComponent::KobjectClone: Invalid object type!"));
    EXPECT_EQ (1, log.KcountLines ("KControlBrastelControlComponent::KobjectClone: Invalid object type!"));
}

TEST_F (ControlSettersTest, OptionTextsSplitAtCommasOutsideSingleQuotes)
{
    // In the third row the comma inside the quotes is plain text and the one after them splits,
    // which gives two options. The quotes and the space stay part of the option.
    const struct
    {
        const char* text;
        juce::StringArray options;
    } cases[] = {
        { "", {} },
        { "Low,Mid,High", { "Low", "Mid", "High" } },
        { "'Low, quiet',High", { "'Low, quiet'", "High" } },
        { "Solo", { "Solo" } },
    };

    KControlBrastelControlComponent wall;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Two options are set first, so that each row shows replacement and not appending. The
        // empty text must clear them.
        wall.KsetOptionTexts ("Left,Over");
        wall.KsetOptionTexts (c.text);
        EXPECT_EQ (c.options, wall.KgetOptionTexts());
    }
}

TEST_F (ControlSettersTest, ButtonImagesAreSearchedInTheAppDataFolderThenByAbsolutePathThenAmongResources)
{
    const auto appData = log.KgetAppData().KgetAppDataFolder();
    // Files in elsewhere can be reached only by their full path. Those in working would be found
    // by a bare name only if the current directory were searched.
    KTest::KTemporaryFolder elsewhere;
    KTest::KTemporaryFolder working;
    // Declared after the temporary folders and so destroyed before them: the process leaves the
    // folder before it goes away.
    SettersWorkingFolder workingFolder (working.KgetFolder());

    // Pictures told apart by their sizes.
    const auto inFolder = KTest::KmakePNGOfSize (200);
    const auto atPath = KTest::KmakePNGOfSize (300);
    ASSERT_TRUE (appData.getChildFile ("logo.png").replaceWithData (inFolder.getData(), inFolder.getSize()));
    ASSERT_TRUE (elsewhere.KgetFolder().getChildFile ("logo.png").replaceWithData (atPath.getData(), atPath.getSize()));
    ASSERT_TRUE (elsewhere.KgetFolder().getChildFile ("away.png").replaceWithData (atPath.getData(), atPath.getSize()));
    // An absolute name that also lies under the application data folder is read there first.
    const auto bothPath = elsewhere.KgetFolder().getChildFile ("both.png").getFullPathName();
    // Joins the two paths as text, so a folder /data and a name /tmp/x/both.png give
    // /data/tmp/x/both.png. This is how an absolute name can also match below the application data
    // folder.
    const juce::File bothInFolder (appData.getFullPathName() + bothPath);
    ASSERT_TRUE (bothInFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (bothInFolder.replaceWithData (inFolder.getData(), inFolder.getSize()));
    ASSERT_TRUE (juce::File (bothPath).replaceWithData (atPath.getData(), atPath.getSize()));
    ASSERT_TRUE (working.KgetFolder().getChildFile ("here.png").replaceWithData (atPath.getData(), atPath.getSize()));
    // 2097152 is 2 * 1024 * 1024, the largest size that is still read; the next file is one byte
    // larger and is refused.
    const auto exact = KTest::KmakePNGOfSize (2097152);
    ASSERT_TRUE (appData.getChildFile ("exact.png").replaceWithData (exact.getData(), exact.getSize()));
    const auto large = KTest::KmakePNGOfSize (2097153);
    ASSERT_TRUE (appData.getChildFile ("large.png").replaceWithData (large.getData(), large.getSize()));
    ASSERT_TRUE (appData.getChildFile ("notes.png").replaceWithText ("a private note, no picture"));
    // Makes sure no file in the folder hides the compiled-in image of that name. In JUCE
    // deleteFile also returns true when there was nothing to delete.
    ASSERT_TRUE (appData.getChildFile ("device_calvoria.png").deleteFile());

    int resourceSize = 0;
    // The resource goes by the file name with its dot turned into an underscore.
    const char* resource = KUtility::KgetNamedResource ("device_calvoria_png", resourceSize);
    ASSERT_NE (nullptr, resource);
    const juce::MemoryBlock compiledIn (resource, (size_t) resourceSize);

    // Put into the image before each load, so a failed load has to leave exactly these four bytes
    // behind.
    const auto before = settersBytes (4, 'b');
    const struct
    {
        const char* name;
        juce::String imageName;
        bool loaded;
        juce::MemoryBlock bytes;
        juce::String error;
    } cases[] = {
        { "the application data folder first", "logo.png", true, inFolder, {} },
        { "an absolute path", elsewhere.KgetFolder().getChildFile ("away.png").getFullPathName(), true, atPath, {} },
        { "the folder before the path", bothPath, true, inFolder, {} },
        { "a compiled-in image", "device_calvoria.png", true, compiledIn, {} },
        { "exactly 2 MiB", "exact.png", true, exact, {} },
        { "a relative name is not looked for in the working directory", "here.png", false, before,
          "Image File Not Found:" + appData.getFullPathName() + "/here.png" },
        { "above 2 MiB", "large.png", false, before, "Image File Not Found:" + appData.getFullPathName() + "/large.png" },
        { "a file that is no picture", "notes.png", false, before, "Image File Not Found:" + appData.getFullPathName() + "/notes.png" },
        { "nothing of that name", "missing.png", false, before, "Image File Not Found:" + appData.getFullPathName() + "/missing.png" },
        { "no name", "", false, before, "No image name specified. Please retry." },
    };

    for (const auto& c : cases)
    {
        // The off and on images have their own load methods and reload flags but must follow the
        // same search, so every row runs once for each.
        for (bool onImage : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (onImage ? ", on image" : ", off image"));
            KControlButtonComponent button;
            button.KobjectInitialize();
            auto& image = onImage ? button.KgetOnImage() : button.KgetOffImage();
            image.name = c.imageName;
            image.data = before;
            if (onImage)
                button.KsetOnImageToReload (true);
            else
                button.KsetOffImageToReload (true);

            // A successful load must not write to the error text, so this word has to survive it;
            // a failed load must replace it.
            juce::String error ("stale");
            EXPECT_EQ (c.loaded, onImage ? button.KloadButtonOnImageFile (error) : button.KloadButtonImageFile (error));
            EXPECT_EQ (c.bytes, image.data);
            EXPECT_EQ (c.loaded ? juce::String ("stale") : c.error, error);
            // Success clears the reload flag, and failure leaves it set along with the old bytes.
            EXPECT_EQ (! c.loaded, onImage ? button.KisOnImageToReload() : button.KisOffImageToReload());
            EXPECT_TRUE ((onImage ? button.KgetOffImage() : button.KgetOnImage()).data.isEmpty()) << "the other image is not touched";
        }
    }

    // A place where nothing is was only looked at; the file that is no picture is logged.
    EXPECT_EQ (2, log.KcountLines ("Picture not read")) << log.KgetText();
}
