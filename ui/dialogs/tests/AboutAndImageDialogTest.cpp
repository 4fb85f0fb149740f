/*
 * Checks two dialogs by exact rectangles, pixels and window state. The about tests hand a logo
 * name and two lines to a static activation call, set a dialog size and read back where the screen
 * inside the scroll window placed them. The picture tests pass encoded bytes, render the dialog
 * into an image and probe chosen pixels. Both dialogs are shared instances that keep their state
 * from one activation to the next, so the tests release them at the end and fetch them anew.
 */
#include "foundation/KLocalizedText.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestPictures.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAboutDialog.h"
#include "ui/dialogs/KImageDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KScrollWindow.h"

#include <gtest/gtest.h>

namespace
{
    // A 300 by 100 picture shipped with the program: scaled like the 540 by 180 logo example.
    constexpr const char* kTestLogo = "StartUpHeader_png";

    // Holds borrowed pointers to the shared dialog and its screen. googletest builds a new fixture
    // object for each test, so SetUp fetches both again after the previous TearDown has released
    // the dialogs.
    class AboutDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            dialog = KAboutDialog::KgetInstance();
            screen = KAboutScreen::KgetCurrentScreen();
            ASSERT_NE (nullptr, screen);
        }

        void TearDown() override { KBaseDialog::KreleaseCachedDialogs(); }

        KAboutDialog* dialog = nullptr;
        KAboutScreen* screen = nullptr;
    };

    /** A picture whose left half is red and right half blue, encoded as PNG. */
    std::unique_ptr<juce::MemoryBlock> halvesPicture (int width, int height)
    {
        // The last argument leaves the pixels uncleared; fillAll below covers them before the red
        // half is drawn on top. An odd width would give its extra column to blue, as width / 2
        // rounds down.
        juce::Image image (juce::Image::RGB, width, height, false);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::blue);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, width / 2, height);
        auto block = std::make_unique<juce::MemoryBlock>();
        juce::MemoryOutputStream stream (*block, false);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        // Trims the block to the bytes really written; the stream grows it in larger steps, and a
        // reader would take the spare room for part of the PNG.
        stream.flush();
        return block;
    }

    juce::Image rendered (juce::Component& component)
    {
        // Scale 1 makes one image pixel per component pixel, so the tests can probe with component
        // coordinates.
        return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
    }

    bool hasReddish (const juce::Image& image)
    {
        // Looking at every second pixel in both directions is enough to hit text strokes and a
        // quarter of the work. The limits leave out the grey background: (80, 80, 80) fails on
        // red, which must be above 150.
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getRed() > 150 && c.getGreen() < 100)
                    return true;
            }
        return false;
    }
}

TEST_F (AboutDialog, LogoAndLinesAreCentredInTheScrollWindow)
{
    struct Case { const char* name; const char* logo; int dialogWidth; juce::Rectangle<int> logoArea; int offset; int firstTop; int lineLeft; int lineWidth; };
    const Case cases[] = {
        // 270 wide, 90 high; content 175 in the 200-high scroll window: offset 12.
        { "logo in the 300 by 250 dialog", kTestLogo, 300, { 15, 22, 270, 90 }, 12, 122, 15, 270 },
        // Content 85: offset (200 - 85) / 2.
        { "no logo", "", 300, {}, 57, 77, 15, 270 },
        // Narrower than 290: 180 wide, 60 high; content 145, offset 27.
        { "narrow dialog", kTestLogo, 200, { 10, 37, 180, 60 }, 27, 107, 10, 180 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KAboutDialog::KactivateDialog (c.logo, "Console 1.0", "Build 42");
        // juce sends no resize for an unchanged size. Where the dialog already measures 300 by
        // 250, the move from offset 12 to 57 must therefore come from the activation that dropped
        // the logo.
        dialog->setSize (c.dialogWidth, 250);
        EXPECT_EQ (200, dialog->KgetScrollWindow().getHeight());
        EXPECT_EQ (juce::Rectangle<int> (0, 0, c.dialogWidth, 200), screen->getBounds());
        EXPECT_EQ (c.offset, screen->KgetVerticalOffset());
        EXPECT_EQ (c.logoArea, screen->KgetLogoArea());
        EXPECT_EQ (juce::Rectangle<int> (c.lineLeft, c.firstTop, c.lineWidth, 25), screen->KgetFirstLine().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (c.lineLeft, c.firstTop + 35, c.lineWidth, 20), screen->KgetSecondLine().getBounds());
        EXPECT_EQ ("Console 1.0", screen->KgetFirstLine().getText());
        EXPECT_EQ ("Build 42", screen->KgetSecondLine().getText());
        // The button row takes the lowest 50 pixels: the scroll window ends at 200, and the button
        // has 10 above and 10 below its height of 30.
        EXPECT_EQ (juce::Rectangle<int> ((c.dialogWidth - 70) / 2, 210, 70, 30), dialog->KgetOkButton().getBounds());
    }

    KAboutDialog::KactivateDialog (kTestLogo, "Console 1.0", "Build 42");
    dialog->setSize (300, 250);
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "AboutDialog").existsAsFile());
}

TEST_F (AboutDialog, UnknownLogoKeepsThePreviousOneAndContentTallerThanTheWindowScrolls)
{
    KAboutDialog::KactivateDialog (kTestLogo, "A", "B");
    // An unknown name and an empty one differ: the unknown one leaves the earlier logo in place
    // while the lines still change, the empty one further down removes the logo.
    KAboutDialog::KactivateDialog ("NoSuchLogo_png", "C", "D");
    dialog->setSize (300, 250);
    EXPECT_TRUE (screen->KhasLogo());
    EXPECT_EQ ("C", screen->KgetFirstLine().getText());

    // A window lower than the content: the screen keeps the content height, no offset.
    dialog->setSize (300, 200);
    EXPECT_EQ (175, screen->getHeight());
    EXPECT_EQ (0, screen->KgetVerticalOffset());
    EXPECT_EQ (juce::Rectangle<int> (15, 10, 270, 90), screen->KgetLogoArea());

    // Without a parent the screen centres in the monitor that holds it.
    KAboutDialog::KactivateDialog ("", "A", "B");
    EXPECT_FALSE (screen->KhasLogo());
    // Detaching the screen takes away the scroll window height it centred in. KupdateHeight is
    // called by hand because the test needs the new offset at once.
    dialog->KgetScrollWindow().setViewedComponent (nullptr, false);
    screen->KupdateHeight();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screen->getScreenBounds());
    ASSERT_NE (nullptr, display);
    // 85 is the content height without a logo. A monitor 1080 high would give (1080 - 85) / 2 =
    // 497.
    EXPECT_EQ ((display->totalArea.getHeight() - 85) / 2, screen->KgetVerticalOffset());
    // Puts the screen back so that TearDown releases the dialog in its usual arrangement.
    dialog->KgetScrollWindow().setViewedComponent (screen, false);
}

TEST_F (AboutDialog, OkClosesTheWindowWithoutAResultCallback)
{
    const auto heard = KTest::KrunDialogInWindow (*dialog, KUtility::KgetLocalizedText (204), KAboutDialog::kCallbackID,
                                                  [this] { KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre()); });
    EXPECT_EQ ("", heard);  // callback ID 0: the window closed and nobody is told
}

TEST (ImageDialog, PictureIsStretchedOverTheWholeDialogAndFollowsResizes)
{
    auto* dialog = KImageDialog::KgetInstance (halvesPicture (200, 100));
    EXPECT_EQ (650, dialog->getWidth());
    EXPECT_EQ (400, dialog->getHeight());

    struct Probe { int w, h; };
    // The picture is twice as wide as high, and neither size has that ratio. Red and blue reaching
    // the edges in both shows that the picture fills the dialog without keeping its proportions.
    for (const auto& size : { Probe { 650, 400 }, Probe { 300, 500 } })
    {
        dialog->setSize (size.w, size.h);
        const auto image = rendered (*dialog);
        // The probes stay 3 pixels off the seam, where scaling may blend the two colours. At 650
        // wide the seam is at 325, so 322 must be pure red and 328 pure blue.
        const int middle = size.w / 2;
        for (int y : { 2, size.h / 2, size.h - 3 })
        {
            EXPECT_EQ (juce::Colours::red, image.getPixelAt (2, y)) << size.w << " y " << y;
            EXPECT_EQ (juce::Colours::red, image.getPixelAt (middle - 3, y)) << size.w << " y " << y;
            EXPECT_EQ (juce::Colours::blue, image.getPixelAt (middle + 3, y)) << size.w << " y " << y;
            EXPECT_EQ (juce::Colours::blue, image.getPixelAt (size.w - 3, y)) << size.w << " y " << y;
        }
    }
    dialog->setSize (650, 400);
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "ImageDialog").existsAsFile());
    KBaseDialog::KreleaseCachedDialogs();
}

TEST (ImageDialog, MissingOrUnreadablePicturesShowTheBackground)
{
    const juce::Colour background (80, 80, 80);
    const juce::Colour outline (85, 85, 85);

    auto* dialog = KImageDialog::KgetInstance (nullptr);
    auto image = rendered (*dialog);
    EXPECT_EQ (outline, image.getPixelAt (0, 0));
    EXPECT_EQ (background, image.getPixelAt (5, 5));
    EXPECT_TRUE (hasReddish (image)) << "the red \"wiring diagram not found\" text";
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "ImageDialogWithoutPicture").existsAsFile());

    // Besides bytes of no picture, the damaged pictures a preset may carry: each is read
    // safely and leaves the background alone.
    const char garbage[] = "not a picture at all";
    const auto png = *halvesPicture (20, 10);
    // Bytes that cannot be decoded, an empty block among them, are not the same as no picture:
    // they give the plain background, whereas nullptr also brings up the red text.
    const juce::MemoryBlock unreadable[] = { { garbage, sizeof (garbage) }, {}, KTest::KwithBadPNGCrc (png),
                                             KTest::KcutBytes (png, png.getSize() - 20), KTest::KwithDamagedPNGData (png) };
    for (const auto& data : unreadable)
    {
        // The result is not needed, because the call updates the shared instance that dialog
        // already points to.
        KImageDialog::KgetInstance (std::make_unique<juce::MemoryBlock> (data));
        image = rendered (*dialog);
        EXPECT_EQ (outline, image.getPixelAt (649, 399));
        EXPECT_EQ (background, image.getPixelAt (325, 200));
        EXPECT_FALSE (hasReddish (image));
    }

    // Each opening replaces the picture, and none again shows the text.
    KImageDialog::KgetInstance (halvesPicture (20, 10));
    EXPECT_EQ (juce::Colours::red, rendered (*dialog).getPixelAt (10, 200));
    KImageDialog::KgetInstance (nullptr);
    EXPECT_EQ (nullptr, dialog->KgetImageData());
    KBaseDialog::KreleaseCachedDialogs();
}

TEST (ImageDialog, AClickAnywhereClosesItAndEscapeDoesNot)
{
    auto* dialog = KImageDialog::KgetInstance (halvesPicture (200, 100));
    // Counted before the launch, so that the wait at the end can tell when the surrounding window
    // has left the desktop as well, not just when the dialog stopped showing.
    const int desktop = juce::Desktop::getInstance().getNumComponents();
    KUtility::KlaunchAsyncDialog (dialog, "Wiring Diagram", true, false, KImageDialog::kCallbackID);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }));

    KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (dialog->isShowing());

    KTest::Kclick (*dialog, { 600, 380 });
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([dialog, desktop]
    {
        // At most, not exactly, the earlier number: a window left over from before may also go
        // while messages are pumped.
        return ! dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktop;
    }, 20000));
    KBaseDialog::KreleaseCachedDialogs();
}
