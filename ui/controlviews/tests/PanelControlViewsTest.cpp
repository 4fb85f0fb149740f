/*
 * Checks how wall, CAN and mini panel controls get their label bitmaps, their parameter bindings
 * and their look. The plain bitmap tests call the converter directly. The fixture tests build a
 * model, have the object factory wrap it in a view on a page in edit mode, and then drive that
 * view with drops, property changes or popup commands and read the result back from the model.
 * Dragged sources are made bound to one parameter of a small test module, wrapped in views that
 * the fixture keeps alive, and packed into a drag payload. The module definition and the factory
 * registration must be in place before a source or view is made.
 */
#include "devices/KCalvoriaDSPDevice.h"
#include "model/KObjectPropertyList.h"
#include "pages/KControlBrastelControlComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlCANControlComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "project/KProjectPreset.h"
#include "tests/support/KSnapshot.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KControlBindingDrops.h"
#include "ui/controlviews/KGUIControlBrastelComponent.h"
#include "ui/controlviews/KGUIControlCANMiniViews.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/controlviews/KWallLabelBitmap.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

#include <gtest/gtest.h>

namespace
{
    using namespace KControlViewsTest;

    /** Parameters for every kind of panel control: a dial, a key, one that may be either and
        one that names no panel control. */
    const char* const panelModuleDefinition = R"XML(<DEFINITION ID="9118" NAME="PANELTST" DESC="Panel test" DRAG_TYPE="KelvanDSPTreeItem">
      <DSP_PARAMETER ID="1" NAME="Gain" VT="0" DEFAULT="0" D_MIN="0" D_MAX="100" D_STEP="1" MINI_CONTROL_TYPE="MINI_CONTROL_DIAL"/>
      <DSP_PARAMETER ID="2" NAME="Mute" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" D_STEP="1" MINI_CONTROL_TYPE="MINI_CONTROL_BUTTON"/>
      <DSP_PARAMETER ID="3" NAME="Source" VT="0" DEFAULT="0" D_MIN="0" D_MAX="8" D_STEP="1" MINI_CONTROL_TYPE="MINI_CONTROL_DIAL_BUTTON"/>
      <DSP_PARAMETER ID="4" NAME="Delay" VT="0" DEFAULT="0" D_MIN="0" D_MAX="50" D_STEP="1"/>
    </DEFINITION>)XML";

    // These numbers repeat the ID attributes of the definition above, so a parameter added or
    // renumbered there must be changed here too.
    constexpr juce::uint8 kPanelGain = 1, kPanelMute = 2, kPanelSource = 3, kPanelDelay = 4;
    // Passed on as the processor type of a parameter. CAN controls are expected to take the
    // control-logic one and mini controls the DSP one, so the same parameter number is used with
    // both.
    constexpr int kPanelDSP = 0, kPanelControlLogic = 1;

    /** A control of the class bound to one parameter of the panel module. */
    template <typename Control>
    std::unique_ptr<Control> KmakePanelSource (juce::uint8 parameter, int processorType, juce::uint16 device = kViewDeviceComponentID)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        // Must equal NAME in the definition above, and the parameter number below must be one of
        // its IDs, because the drop rules depend on what the definition says about the parameter.
        identifier->KsetModuleDefinitionName ("PANELTST");
        identifier->KsetModuleID (kViewModuleComponentID);
        identifier->KsetModuleType (3);
        identifier->KsetParameterNumber (parameter);
        // Only this ID follows the device argument; the physical ID below stays the same. A source
        // "on another device" therefore differs in its permanent device ID alone.
        identifier->KsetDevicePermID (device);
        identifier->KsetDevicePhysicalID (kViewDevice);
        identifier->KsetDSPType (processorType);
        // Key and address are updated last, once the name, module, parameter, device and processor
        // type are all filled in. A setter called after these two lines could leave them out of
        // step with the fields.
        identifier->KupdateParameterKey();
        identifier->KupdateParameterAddress();

        auto control = std::make_unique<Control>();
        control->KobjectInitialize();
        // The control takes over the identifier here, so the local pointer is empty afterwards.
        // The cache and the key set are refreshed next because they have to reflect the parameter
        // just added.
        control->KappendDSPParameterID (std::move (identifier));
        control->KupdateDSPParameterCache();
        control->KrebuildParameterKeySet();
        control->KsetComponentSizeAndPosition (10, 10, 80, 80);
        return control;
    }

    // Fixture for the view tests. It owns the dragged side (module definition, source models and
    // their views), while each test owns the target model and view, usually as locals with the
    // model declared first so that the view goes away before it.
    class PanelControlViews : public KControlViewWorld
    {
    protected:
        // KshowPanelView creates views by number through KcreateObject, so the constructors have
        // to be registered before a test body runs.
        PanelControlViews() { KControlViews::KregisterConstructors(); }

        /** The view the factory makes for the model's view ID, on the page in edit mode. */
        template <typename View>
        std::unique_ptr<View> KshowPanelView (KControlBaseComponent& model, int viewID, int x = 0, int y = 0)
        {
            // The result is held by a smart pointer until the cast has succeeded, so an object of
            // the wrong class is freed on the early return. A null result fails the same
            // expectation, and the view ID is printed to tell which one failed.
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (viewID, nullptr, &model));
            auto* view = dynamic_cast<View*> (made.get());
            EXPECT_NE (nullptr, view) << viewID;
            if (view == nullptr)
                return nullptr;

            // Ownership passes from the base pointer to the typed one. Without the release both
            // pointers would delete the same view.
            made.release();
            std::unique_ptr<View> owned (view);
            // Sized only while the page has no width, so a test that needs its own page size sets
            // it before the first call and keeps it.
            if (page.getWidth() == 0)
                page.setSize (640, 400);
            // Moves the model to x, y but keeps its width and height. A test that depends on the
            // size sets it on the model beforehand; a position set there is overwritten, by 0, 0
            // if the caller passes none.
            model.KsetComponentSizeAndPosition (x, y, model.KgetWidth(), model.KgetHeight());
            view->KobjectInitialize();
            // Adding by pointer gives the page no ownership. The caller's smart pointer deletes
            // the view, and a JUCE component takes itself off its parent when it is destroyed.
            page.addAndMakeVisible (view);
            // Mode 0 with true is the edit mode in which bindings can be changed;
            // ClearControlUnbindsWallItems later switches to 1 with false for the live mode. The
            // refresh comes last so that the view picks up the model's final position and state.
            view->KsetDisplayMode (0, true);
            view->KrefreshFromModel();
            return owned;
        }

        /** The source views dragged as one kind-7 payload. */
        struct Drag
        {
            juce::Array<KGUIComponent*> views;
            KDragAndDropData::Ptr data;
        };

        // Packs the views in the given order without taking ownership of them. An empty list is
        // valid and gives a payload that carries no control, a case the drop rules treat
        // separately.
        Drag KdragViews (std::initializer_list<KGUIControlComponent*> views)
        {
            Drag drag;
            for (auto* view : views)
                drag.views.add (view);
            drag.data = new KDragAndDropData (KDragAndDropData::kDragKindComponents, &drag.views);
            return drag;
        }

        /** Whether the item is bound to the preset recall of "CPU____0". */
        static bool KisPresetCommand (const KControlBaseComponent& control)
        {
            // An unbound control has no first identifier, so the null check decides before the
            // module name and the all-devices flag are looked at.
            auto* identifier = control.KgetFirstDSPParameterID();
            return identifier != nullptr && control.KgetModuleDefinitionName() == "CPU____0" && control.KisToAllDevices();
        }

        // Member order matters here: the definition is constructed first and destroyed last, the
        // models come next, and the views are destroyed before the models they show.
        KTest::KScopedDefinition panelDefinition { K_LIBRARY_DSP, KTest::KdspModuleDefinition (panelModuleDefinition) };
        std::vector<std::unique_ptr<KControlBaseComponent>> sources;
        std::vector<std::unique_ptr<KTestDialView>> sourceViews;

        /** A dragged source view of a control made here. */
        KTestDialView* KsourceView (std::unique_ptr<KControlBaseComponent> control)
        {
            // The vector holds pointers, so when it grows the controls themselves stay where they
            // are. Views made earlier and raw pointers already handed out remain valid for the
            // whole test.
            sources.push_back (std::move (control));
            // Uses sources.back() because the argument was moved from in the line above and is now
            // empty.
            sourceViews.push_back (KmakeView (*sources.back(), 0, "source"));
            return sourceViews.back().get();
        }
    };
}

//==============================================================================
// Pictures turn into bits centred in the 128 x 24 bitmap: a dark pixel is a 1 bit.
TEST (WallLabelBitmap, PicturesAreCentredAndDarkPixelsSetTheirBits)
{
    // Makes a picture filled with a single colour, so the expected number of set bits is simply
    // width times height, or zero.
    auto picture = [] (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    };
    // Counts through KisBitSet instead of over raw bytes, so the count and the reader under test
    // agree on the bit order. It visits all 3072 pixels.
    auto countBits = [] (const juce::MemoryBlock& bits)
    {
        int count = 0;
        for (int y = 0; y < KWallLabelBitmap::kHeight; ++y)
            for (int x = 0; x < KWallLabelBitmap::kWidth; ++x)
                count += KWallLabelBitmap::KisBitSet (bits.getData(), bits.getSize(), x, y) ? 1 : 0;
        return count;
    };

    // A picture of the full size leaves no margin: 128 x 24 pixels at one bit each fill 3072 / 8 =
    // 384 bytes.
    const auto full = KWallLabelBitmap::KfromPicture (picture (128, 24, juce::Colours::black));
    ASSERT_EQ (KWallLabelBitmap::kSize, full.getSize());
    EXPECT_EQ (128 * 24, countBits (full));

    // The margins are (128 - 100) / 2 = 14 columns and (24 - 20) / 2 = 2 rows, so the picture
    // covers columns 14 to 113 and rows 2 to 21. The count also shows that it is neither scaled
    // nor cropped.
    const auto block = KWallLabelBitmap::KfromPicture (picture (100, 20, juce::Colours::black));
    ASSERT_EQ (KWallLabelBitmap::kSize, block.getSize());
    EXPECT_EQ (100 * 20, countBits (block));
    // Two opposite corners of the covered area, then one pixel just outside each of its four
    // edges. A shift by a single column or row would turn at least one of them around.
    for (const auto& [x, y, set] : { std::tuple { 14, 2, true }, std::tuple { 113, 21, true }, std::tuple { 13, 2, false },
                                     std::tuple { 114, 2, false }, std::tuple { 14, 1, false }, std::tuple { 14, 22, false } })
    {
        SCOPED_TRACE (juce::String (x) + "," + juce::String (y));
        EXPECT_EQ (set, KWallLabelBitmap::KisBitSet (block.getData(), block.getSize(), x, y));
    }
    // Leftmost pixel in the most significant bit: column 14 is bit 0x02 of byte 1 of row 2.
    EXPECT_EQ (0x03, static_cast<const juce::uint8*> (block.getData())[2 * 16 + 1]);

    // These two greys pin the threshold from both sides: 0x80 is still light and sets nothing,
    // while 0x7F is dark and sets every pixel.
    EXPECT_EQ (0, countBits (KWallLabelBitmap::KfromPicture (picture (128, 24, juce::Colour (0xFF808080)))));
    EXPECT_EQ (128 * 24, countBits (KWallLabelBitmap::KfromPicture (picture (128, 24, juce::Colour (0xFF7F7F7F)))));
    // A null image must not fail; it gives no set bits.
    EXPECT_EQ (0, countBits (KWallLabelBitmap::KfromPicture ({})));
}

// A stored bitmap of another length (an edited project file) is never read past its end.
TEST (WallLabelBitmap, StoredBitmapsOfAnotherLengthAreNotReadPastTheirEnd)
{
    // Empty, nearly empty, one byte short and one byte too long. The exact length of 384 is
    // checked separately below.
    for (const size_t size : { (size_t) 0, (size_t) 1, (size_t) 383, (size_t) 385 })
    {
        SCOPED_TRACE ((int) size);
        // Heap blocks of the exact size, so that the address sanitizer sees any overrun.
        auto bytes = std::make_unique<juce::uint8[]> (juce::jmax ((size_t) 1, size));
        // With all bits set, a pixel inside the block reads as set. A false answer below can then
        // come only from the length check, not from the contents.
        std::fill (bytes.get(), bytes.get() + size, (juce::uint8) 0xFF);
        EXPECT_FALSE (KWallLabelBitmap::KisUsable (bytes.get(), size));
        // Pixel 127, 23 lies in byte 23 * 16 + 15 = 383, the last of the bitmap. A block of 383
        // bytes ends just before it and must answer false, while one of 385 still answers true
        // although KisUsable refuses it: the reader checks the byte it needs, not the exact
        // length.
        EXPECT_EQ (size >= KWallLabelBitmap::kSize, KWallLabelBitmap::KisBitSet (bytes.get(), size, 127, 23));
        // The answers are ignored on purpose. The loop exists to touch each pixel position so that
        // an overrun shows up in the sanitizer.
        for (int y = 0; y < KWallLabelBitmap::kHeight; ++y)
            for (int x = 0; x < KWallLabelBitmap::kWidth; ++x)
                KWallLabelBitmap::KisBitSet (bytes.get(), size, x, y);
    }

    juce::MemoryBlock exact (KWallLabelBitmap::kSize, true);
    EXPECT_TRUE (KWallLabelBitmap::KisUsable (exact.getData(), exact.getSize()));
    // Column 128 is one past the last and -1 one before the first; both must read as not set and
    // must not wrap into a neighbouring row.
    EXPECT_FALSE (KWallLabelBitmap::KisBitSet (exact.getData(), exact.getSize(), 128, 0));
    EXPECT_FALSE (KWallLabelBitmap::KisBitSet (exact.getData(), exact.getSize(), -1, 0));
    // The length given here would be valid, so the null pointer has to be caught by itself.
    EXPECT_FALSE (KWallLabelBitmap::KisBitSet (nullptr, 384, 0, 0));
}

// A label text is drawn into the bitmap: something dark, within the 384 bytes. (The exact bits
// depend on the installed fonts.)
TEST (WallLabelBitmap, LabelTextIsRenderedIntoTheBitmap)
{
    const auto bits = KWallLabelBitmap::KfromText ("Hall A");
    ASSERT_EQ (KWallLabelBitmap::kSize, bits.getSize());
    int count = 0;
    for (int y = 0; y < KWallLabelBitmap::kHeight; ++y)
        for (int x = 0; x < KWallLabelBitmap::kWidth; ++x)
            count += KWallLabelBitmap::KisBitSet (bits.getData(), bits.getSize(), x, y) ? 1 : 0;
    // Loose limits that hold across fonts: more than 20 bits means something was drawn, and fewer
    // than half of the 3072 means dark text on a light ground and not the reverse.
    EXPECT_GT (count, 20);
    EXPECT_LT (count, 128 * 24 / 2);
}

// Picture files: missing, too large a file, too large a picture, and a file that is no picture.
TEST (WallLabelBitmap, PictureFilesAreCheckedBeforeTheyAreConverted)
{
    // The temporary name is used for a folder. It is deleted with its contents at the end of the
    // test, since removing a folder as if it were a single file may fail while files are in it.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // The stream is a local, so it is flushed and closed when the function returns, before the
    // caller hands the file to the converter.
    auto writePng = [&] (const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::black);
        auto file = folder.getFile().getChildFile (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    };

    juce::MemoryBlock bits;
    juce::String error;
    EXPECT_FALSE (KGUIControlBrastelComponent::KconvertPictureFile (folder.getFile().getChildFile ("none.png"), bits, error));
    EXPECT_TRUE (error.startsWith ("Image File Not Found:")) << error;
    // The folder exists but is not a file, and it gets the same message as a missing one.
    EXPECT_FALSE (KGUIControlBrastelComponent::KconvertPictureFile (folder.getFile(), bits, error));
    EXPECT_TRUE (error.startsWith ("Image File Not Found:")) << error;

    // One column too wide while the height fits, so exceeding a single dimension is enough for a
    // refusal. The message ends with the permitted size.
    EXPECT_FALSE (KGUIControlBrastelComponent::KconvertPictureFile (writePng ("wide.png", 129, 10), bits, error));
    EXPECT_TRUE (error.endsWith ("128 X 24")) << error;

    auto huge = folder.getFile().getChildFile ("huge.png");
    {
        // One byte over the limit. The inner block closes the stream, so the whole length is on
        // disk before the converter looks at it.
        juce::FileOutputStream out (huge);
        out.writeRepeatedByte (0, (size_t) KGUIControlBrastelComponent::kMaxPictureFileSize + 1);
    }
    // Zeros are no picture either, but notes.txt below shows that undecodable contents alone do
    // not make the conversion fail. The refusal here therefore comes from the size.
    EXPECT_FALSE (KGUIControlBrastelComponent::KconvertPictureFile (huge, bits, error));
    EXPECT_TRUE (error.endsWith ("2097153")) << error;

    auto text = folder.getFile().getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not a picture"));
    // Perhaps unexpected: a file that cannot be decoded counts as converted. It gives a blank
    // bitmap of the full 384 bytes, compared below with a zero-filled block.
    EXPECT_TRUE (KGUIControlBrastelComponent::KconvertPictureFile (text, bits, error));
    ASSERT_EQ (KWallLabelBitmap::kSize, bits.getSize());
    EXPECT_TRUE (bits.matches (juce::MemoryBlock (KWallLabelBitmap::kSize, true).getData(), KWallLabelBitmap::kSize));

    EXPECT_TRUE (KGUIControlBrastelComponent::KconvertPictureFile (writePng ("logo.png", 100, 20), bits, error));
    EXPECT_TRUE (KWallLabelBitmap::KisBitSet (bits.getData(), bits.getSize(), 14, 2));
    folder.getFile().deleteRecursively();
}

//==============================================================================
// Dropped controls decide the wall item's action: a toggle button on/off, an action button
// action with its value, a list dial list, any other control slider.
TEST_F (PanelControlViews, WallItemTakesItsActionFromTheDroppedControl)
{
    // A buttonType of 0 or more makes the source a button, otherwise dialType makes it a dial. The
    // expected action is 1 for on/off, 2 for an action with value, 3 for a slider and 4 for a dial
    // list.
    struct Case { const char* what; int buttonType; int dialType; juce::int32 sourceValue; int action; juce::int32 value; };
    for (const auto& c : { Case { "toggle button", 4, -1, 3, 1, -1 }, Case { "momentary button", 13, -1, 3, 1, -1 },
                           Case { "action button", 0, -1, 7, 2, 7 }, Case { "list dial", -1, 7, 3, 4, -1 },
                           Case { "plain dial", -1, 1, 3, 3, -1 } })
    {
        SCOPED_TRACE (c.what);
        std::unique_ptr<KControlBaseComponent> source;
        if (c.buttonType >= 0)
        {
            auto button = KmakePanelSource<KControlButtonComponent> (kPanelMute, kPanelDSP);
            button->KsetButtonType (c.buttonType);
            source = std::move (button);
        }
        else
        {
            auto dial = KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelDSP);
            dial->KsetDialType (c.dialType);
            source = std::move (dial);
        }
        // Each source carries a value, but only the action button's 7 may reach the item. The
        // others are given 3 and must leave -1, which shows that the value is not simply copied.
        source->KsetActionValue (c.sourceValue);
        auto* sourceView = KsourceView (std::move (source));

        // A new item for each case, because an item bound by the previous case would accept only
        // controls of that same parameter.
        KControlBrastelControlComponent item;
        item.KobjectInitialize();
        item.KsetComponentSizeAndPosition (0, 0, 194, 60);
        auto view = KshowPanelView<KGUIControlBrastelComponent> (item, 501319);
        ASSERT_NE (nullptr, view);

        auto drag = KdragViews ({ sourceView });
        ASSERT_TRUE (view->KcanAcceptDrop (drag.data.get()));
        EXPECT_TRUE (view->KdropControls (drag.data.get()));
        EXPECT_TRUE (item.KhasDSPParameterID());
        EXPECT_EQ (c.action, item.KgetActionType());
        EXPECT_EQ (c.value, item.KgetActionValue());
    }
}

// A project preset binds an unbound item to the preset recall; a bound item refuses it, and
// controls of another parameter are refused.
TEST_F (PanelControlViews, WallItemTakesPresetsAndMatchingControlsOnly)
{
    KControlBrastelControlComponent item;
    item.KobjectInitialize();
    item.KsetComponentSizeAndPosition (0, 0, 194, 60);
    auto view = KshowPanelView<KGUIControlBrastelComponent> (item, 501319);
    ASSERT_NE (nullptr, view);

    KProjectPreset preset;
    preset.KsetPresetNumber (12);
    KDragAndDropData::Ptr presetDrag (new KDragAndDropData (KControlBindingDrops::kDragKindProjectPreset, &preset));
    // A payload of the right kind but without a preset object has to be refused before anything is
    // read from it.
    KDragAndDropData::Ptr emptyPreset (new KDragAndDropData (KControlBindingDrops::kDragKindProjectPreset, nullptr));
    EXPECT_FALSE (view->KcanAcceptDrop (emptyPreset.get()));
    ASSERT_TRUE (view->KcanAcceptDrop (presetDrag.get()));
    EXPECT_TRUE (view->KdropControls (presetDrag.get()));
    EXPECT_TRUE (KisPresetCommand (item));
    // The preset number becomes the action value, and the item becomes an action item (type 2), so
    // triggering it sends 12.
    EXPECT_EQ (12, item.KgetActionValue());
    EXPECT_EQ (2, item.KgetActionType());
    // Once bound, the item refuses even the very same preset. The drop itself must refuse as well
    // and not rely on the caller having asked first.
    EXPECT_FALSE (view->KcanAcceptDrop (presetDrag.get()));
    EXPECT_FALSE (view->KdropControls (presetDrag.get()));

    auto* gain = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelDSP));
    auto* mute = KsourceView (KmakePanelSource<KControlButtonComponent> (kPanelMute, kPanelDSP));
    // A second control of the same parameter as gain, needed to tell "several controls" from
    // "several parameters" below.
    auto* otherGain = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelDSP));
    EXPECT_FALSE (view->KcanAcceptDrop (KdragViews ({ gain }).data.get())); // not the preset's parameter

    KControlBrastelControlComponent unbound;
    unbound.KobjectInitialize();
    auto unboundView = KshowPanelView<KGUIControlBrastelComponent> (unbound, 501319, 0, 100);
    ASSERT_NE (nullptr, unboundView);
    // An empty payload is acceptable and a null one is not. Several controls pass as long as they
    // share one parameter, so gain with otherGain is fine and gain with mute is refused.
    EXPECT_TRUE (unboundView->KcanAcceptDrop (KdragViews ({}).data.get()));
    EXPECT_TRUE (unboundView->KcanAcceptDrop (KdragViews ({ gain, otherGain }).data.get()));
    EXPECT_FALSE (unboundView->KcanAcceptDrop (KdragViews ({ gain, mute }).data.get()));
    EXPECT_FALSE (unboundView->KcanAcceptDrop (nullptr));
}

// Clear Control (edit mode only, enabled while bound) leaves the item unbound, named after its
// key, without action, and modified.
TEST_F (PanelControlViews, ClearControlUnbindsWallItems)
{
    KControlBrastelControlComponent item;
    item.KobjectInitialize();
    // The ID counts from zero and the default label from one, which is why clearing turns "Stage"
    // into "Item 4" below.
    item.KsetControllerID (3);
    item.KsetBrastelLabel ("Stage");
    auto view = KshowPanelView<KGUIControlBrastelComponent> (item, 501319);
    ASSERT_NE (nullptr, view);

    // Returns a pointer into the menu, valid while that menu lives unchanged, or null if the entry
    // is missing. The return type is written out because the two returns would otherwise deduce
    // different types.
    auto findClear = [] (juce::PopupMenu& menu) -> const juce::PopupMenu::Item*
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == KControlBindingDrops::kPopupClearControl)
                return &it.getItem();
        return nullptr;
    };

    juce::PopupMenu unboundMenu;
    EXPECT_TRUE (view->KfillPopupMenu (unboundMenu));
    ASSERT_NE (nullptr, findClear (unboundMenu));
    EXPECT_FALSE (findClear (unboundMenu)->isEnabled);
    EXPECT_EQ ("Clear Control", findClear (unboundMenu)->text);

    auto* toggle = KsourceView (KmakePanelSource<KControlButtonComponent> (kPanelMute, kPanelDSP));
    // Type 4 is a toggle, so the drop gives the item action 1. Clearing then has a real action to
    // reset and not one that was zero all along.
    dynamic_cast<KControlButtonComponent*> (toggle->KgetControl())->KsetButtonType (4);
    ASSERT_TRUE (view->KdropControls (KdragViews ({ toggle }).data.get()));
    ASSERT_EQ (1, item.KgetActionType());

    // A new menu is filled each time, since the old one still holds the disabled entry and
    // findClear returns the first match.
    juce::PopupMenu boundMenu;
    view->KfillPopupMenu (boundMenu);
    ASSERT_NE (nullptr, findClear (boundMenu));
    EXPECT_TRUE (findClear (boundMenu)->isEnabled);

    // The drop has already changed the item, so the flag is reset to prove that clearing sets it
    // by itself.
    item.KsetModified (false);
    view->KperformPopupAction (KControlBindingDrops::kPopupClearControl);
    EXPECT_FALSE (item.KhasDSPParameterID());
    EXPECT_EQ ("Item 4", item.KgetBrastelLabel());
    EXPECT_EQ (0, item.KgetActionType());
    EXPECT_FALSE (item.KisAdvance());
    EXPECT_EQ (KControlBaseComponent::kUnsetValue, item.KgetActionValue());
    EXPECT_TRUE (item.KisModified());

    // In live mode the entry is missing altogether, not just disabled as it is for an unbound item
    // in edit mode.
    view->KsetDisplayMode (1, false);
    juce::PopupMenu liveMenu;
    view->KfillPopupMenu (liveMenu);
    EXPECT_EQ (nullptr, findClear (liveMenu));
}

// The label properties: 205 switches to the picture label, 206 renders the text into the
// bitmap (10 characters at most, not empty), 207 converts a picture file; the inspector sees
// 206 and 207 with a picture label, else 33.
TEST_F (PanelControlViews, WallLabelPropertiesFillTheBitmap)
{
    KControlBrastelControlComponent item;
    item.KobjectInitialize();
    auto view = KshowPanelView<KGUIControlBrastelComponent> (item, 501319);
    ASSERT_NE (nullptr, view);

    KObjectPropertyList textList;
    EXPECT_TRUE (view->KgetPropertyData (textList, true, true));
    EXPECT_TRUE (textList[205].set);
    EXPECT_TRUE (textList[33].set);
    EXPECT_FALSE (textList[206].set);

    item.KsetModified (false);
    EXPECT_TRUE (view->KsetPropertyData (205, true));
    EXPECT_TRUE (item.KisLabelImage());
    EXPECT_TRUE (item.KisModified());
    // Setting the value it already has reports no change, so false here does not mean that the
    // property is unknown.
    EXPECT_FALSE (view->KsetPropertyData (205, true));

    KObjectPropertyList pictureList;
    view->KgetPropertyData (pictureList, true, true);
    EXPECT_TRUE (pictureList[206].set);
    EXPECT_TRUE (pictureList[207].set);
    EXPECT_FALSE (pictureList[33].set);

    // This text has 11 characters, one over the limit. Both refusals must return false and tell
    // the user why, in the order of the two calls.
    EXPECT_FALSE (view->KsetPropertyData (206, "Eleven chrs"));
    EXPECT_FALSE (view->KsetPropertyData (206, ""));
    // The fixture's answerer collects the messages shown. A count of exactly two also proves that
    // the earlier property calls raised none.
    ASSERT_EQ (2u, answerer.KgetRequests().size());
    EXPECT_TRUE (answerer.KgetRequests()[0].message.endsWith (": 10")) << answerer.KgetRequests()[0].message;
    EXPECT_EQ ("Control object label cannot be empty.", answerer.KgetRequests()[1].message);
    // Switching to the picture label does not render anything by itself, and refused texts leave
    // the bitmap empty.
    EXPECT_EQ (0u, item.KgetImageDataSize());

    // Exactly 10 characters, so the limit is inclusive. An accepted text updates both the label
    // and the bitmap.
    ASSERT_TRUE (view->KsetPropertyData (206, "Ten chars!"));
    EXPECT_EQ ("Ten chars!", item.KgetBrastelLabel());
    EXPECT_EQ (KWallLabelBitmap::kSize, item.KgetImageDataSize());

    juce::TemporaryFile pictureFile (".png");
    {
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        image.clear (image.getBounds(), juce::Colours::black);
        juce::FileOutputStream out (pictureFile.getFile());
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto path = pictureFile.getFile().getFullPathName();
    ASSERT_TRUE (view->KsetPropertyData (207, path));
    EXPECT_EQ (path, *item.KgetImageNameAddress());
    // The 100 x 20 picture is centred with a margin of 14 columns, so column 14 is set and 13 is
    // not. This also tells the picture from the rendered text that filled the bitmap before.
    EXPECT_TRUE (KWallLabelBitmap::KisBitSet (item.KgetImageData(), item.KgetImageDataSize(), 14, 2));
    EXPECT_FALSE (KWallLabelBitmap::KisBitSet (item.KgetImageData(), item.KgetImageDataSize(), 13, 2));

    // A missing file, or a bare name that would resolve against the working folder, changes nothing.
    EXPECT_FALSE (view->KsetPropertyData (207, path + ".missing"));
    EXPECT_FALSE (view->KsetPropertyData (207, "logo.png"));
    EXPECT_EQ (path, *item.KgetImageNameAddress());

    // Unlike an empty label text, an empty path is accepted: it removes the picture and forgets
    // its name.
    ASSERT_TRUE (view->KsetPropertyData (207, ""));
    EXPECT_EQ (0u, item.KgetImageDataSize());
    EXPECT_TRUE (item.KgetImageNameAddress()->isEmpty());
}

// A stored bitmap of another length than 384 bytes is drawn blank (and never read past its
// end); the next label change rebuilds it.
TEST_F (PanelControlViews, WallItemDrawsAStoredBitmapOfAnotherLengthAsBlank)
{
    KControlBrastelControlComponent item;
    item.KobjectInitialize();
    item.KsetComponentSizeAndPosition (0, 0, 194, 60);
    *item.KgetActionTypeAddress() = 1;
    // Switches to the picture label directly on the model, before the view exists, so that
    // painting goes through the stored bitmap from the start.
    item.KsetLabelImage (true);
    auto view = KshowPanelView<KGUIControlBrastelComponent> (item, 501319);
    ASSERT_NE (nullptr, view);

    // The valid length comes last as a counter-check: the same pixel must turn dark then, which
    // proves that the two light results mean "not drawn" and not "looked in the wrong place".
    for (const size_t size : { (size_t) 383, (size_t) 385, (size_t) KWallLabelBitmap::kSize })
    {
        SCOPED_TRACE ((int) size);
        // Resizing without clearing leaves any added bytes undefined, so the whole block is filled
        // afterwards. All bits set would make the label area dark if it were drawn.
        item.KgetImageDataAddress()->setSize (size, false);
        item.KgetImageDataAddress()->fillWith (0xFF);
        const auto snapshot = view->createComponentSnapshot (view->getLocalBounds());
        const bool drawn = snapshot.getPixelAt (20, 5).getBrightness() < 0.5f;
        EXPECT_EQ (size == KWallLabelBitmap::kSize, drawn);
    }

    // Leaves an unusable length behind, so the full size below can come only from the label change
    // having rebuilt the bitmap.
    item.KgetImageDataAddress()->setSize (383, false);
    ASSERT_TRUE (view->KsetPropertyData (206, "Lobby"));
    EXPECT_EQ (KWallLabelBitmap::kSize, item.KgetImageDataSize());
}

// A wall-controller page: one item of every action type, for review.
TEST_F (PanelControlViews, WallControllerPageSnapshot)
{
    // Has to come before the first KshowPanelView, which would otherwise give the page its default
    // size.
    page.setSize (420, 280);
    // Declared before the views, so that the views are destroyed first and do not outlive their
    // models.
    std::vector<std::unique_ptr<KControlBrastelControlComponent>> items;
    std::vector<std::unique_ptr<KGUIControlBrastelComponent>> views;
    const char* const labels[] = { "Unbound", "Lights", "Scene", "Volume", "Source", "Paging" };
    for (int type = 0; type <= 5; ++type)
    {
        auto item = std::make_unique<KControlBrastelControlComponent>();
        item->KobjectInitialize();
        item->KsetControllerID ((juce::uint8) type);
        item->KsetBrastelLabel (labels[type]);
        *item->KgetActionTypeAddress() = type;
        // Two columns 205 apart and three rows 90 apart. Type 5, for example, lands at x = 210, y
        // = 185 and ends at 404, 245, inside the 420 x 280 page.
        item->KsetComponentSizeAndPosition ((type % 2) * 205 + 5, (type / 2) * 90 + 5, 194, 60);
        // One item uses the picture label, so the page shows both ways of drawing a label.
        if (type == 4)
        {
            item->KsetLabelImage (true);
            *item->KgetImageDataAddress() = KWallLabelBitmap::KfromText ("Source");
        }
        // The item's own position is passed back in, because the default arguments would move all
        // items to the top left corner.
        views.push_back (KshowPanelView<KGUIControlBrastelComponent> (*item, 501319, item->KgetX(), item->KgetY()));
        ASSERT_NE (nullptr, views.back());
        // Moving the smart pointer does not move the item, so the reference given to the view
        // stays good.
        items.push_back (std::move (item));
    }

    const auto snapshot = page.createComponentSnapshot (page.getLocalBounds());
    // Point 400, 9 is near the right edge of the type 1 item, which spans x from 210 to 403. Point
    // 10, 60 is near the bottom left of the type 0 item, which spans y from 5 to 64.
    EXPECT_EQ (juce::Colour (0xFF98FB98), snapshot.getPixelAt (210 + 190, 5 + 4)); // on/off item face
    EXPECT_EQ (juce::Colour (0xFFD3D3D3), snapshot.getPixelAt (10, 60));           // unbound item face
    EXPECT_TRUE (KTest::KwriteSnapshot (page, "WallControllerPage").existsAsFile());
}

//==============================================================================
// CAN and mini controls take only parameters that suit the surface: vendor parameters of the
// right processor (control logic on the CAN controller's own device; DSP for mini) whose
// definition names the control's kind, all of one parameter.
TEST_F (PanelControlViews, CANAndMiniControlsAcceptSuitableParametersOnly)
{
    KCalvoriaDSPDevice canDevice;
    // The same ID that KmakePanelSource uses by default, which makes those sources parameters of
    // the CAN controller's own device.
    canDevice.KsetComponentID (kViewDeviceComponentID);

    KControlCANDialComponent canDial;
    KControlCANButtonComponent canButton;
    KControlMiniDialComponent miniDial;
    KControlMiniButtonComponent miniButton;
    // The CAN controls answer their device through their owner, found when they are set up.
    canDial.KsetParent (&canDevice);
    canButton.KsetParent (&canDevice);
    for (KControlBaseComponent* model : std::initializer_list<KControlBaseComponent*> { &canDial, &canButton, &miniDial, &miniButton })
    {
        model->KobjectInitialize();
        model->KsetComponentSizeAndPosition (0, 0, 60, 60);
    }
    // A precondition for the table below: without the right owner device, the CAN refusals and
    // acceptances would say nothing about the device rule.
    ASSERT_EQ (kViewDeviceComponentID, canDial.KgetOwnerDeviceID());

    auto canDialView = KshowPanelView<KGUIControlCANDialComponent> (canDial, 501321, 0, 0);
    auto canButtonView = KshowPanelView<KGUIControlCANButtonComponent> (canButton, 501320, 70, 0);
    auto miniDialView = KshowPanelView<KGUIControlMiniDialComponent> (miniDial, 501313, 140, 0);
    auto miniButtonView = KshowPanelView<KGUIControlMiniButtonComponent> (miniButton, 501312, 210, 0);
    ASSERT_TRUE (canDialView && canButtonView && miniDialView && miniButtonView);

    auto* logicGain = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelControlLogic));
    // Differs from logicGain only in the device, so its refusal by the CAN dial can be put down to
    // that alone.
    auto* logicGainElsewhere = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelControlLogic, 6));
    auto* logicMute = KsourceView (KmakePanelSource<KControlButtonComponent> (kPanelMute, kPanelControlLogic));
    // A dial, yet the CAN button is expected to take it too: the parameter's definition decides,
    // not the class of the dragged control.
    auto* logicSource = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelSource, kPanelControlLogic));
    auto* logicDelay = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelDelay, kPanelControlLogic));
    auto* dspGain = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelDSP));
    auto* dspGain2 = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelDSP));
    auto* dspMute = KsourceView (KmakePanelSource<KControlButtonComponent> (kPanelMute, kPanelDSP));
    auto* dspSource = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelSource, kPanelDSP));
    auto* dspDelay = KsourceView (KmakePanelSource<KControlDialComponent> (kPanelDelay, kPanelDSP));
    auto* unbound = KsourceView (std::make_unique<KControlDialComponent>());

    // The dragged list does not own its elements. Their array lives as long as the cases table
    // because the table is initialised directly with braces; a Case built and returned by a
    // function would point at a dead array.
    struct Case { const char* what; std::initializer_list<KGUIControlComponent*> dragged; bool canDial, canButton, miniDial, miniButton; };
    const Case cases[] = {
        { "control-logic dial parameter", { logicGain }, true, false, false, false },
        { "control-logic parameter of another device", { logicGainElsewhere }, false, false, false, false },
        { "control-logic button parameter", { logicMute }, false, true, false, false },
        { "control-logic dial-or-button parameter", { logicSource }, true, true, false, false },
        { "no mini-control type", { logicDelay }, false, false, false, false },
        { "DSP dial parameter", { dspGain }, false, false, true, false },
        { "DSP button parameter", { dspMute }, false, false, false, true },
        { "DSP dial-or-button parameter", { dspSource }, false, false, true, true },
        { "DSP without mini-control type", { dspDelay }, false, false, false, false },
        { "two of one parameter", { dspGain, dspGain2 }, false, false, true, false },
        { "two different parameters", { dspGain, dspSource }, false, false, false, false },
        { "an unbound control", { unbound }, false, false, false, false },
        { "nothing", {}, true, true, true, true },
    };

    // The loop only asks and never drops, so the four targets stay unbound and the cases do not
    // depend on their order.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto drag = KdragViews (c.dragged);
        EXPECT_EQ (c.canDial, canDialView->KcanAcceptDrop (drag.data.get()));
        EXPECT_EQ (c.canButton, canButtonView->KcanAcceptDrop (drag.data.get()));
        EXPECT_EQ (c.miniDial, miniDialView->KcanAcceptDrop (drag.data.get()));
        EXPECT_EQ (c.miniButton, miniButtonView->KcanAcceptDrop (drag.data.get()));
    }

    // Only an unbound mini button takes a project preset.
    KProjectPreset preset;
    preset.KsetPresetNumber (5);
    KDragAndDropData::Ptr presetDrag (new KDragAndDropData (KControlBindingDrops::kDragKindProjectPreset, &preset));
    EXPECT_FALSE (canDialView->KcanAcceptDrop (presetDrag.get()));
    EXPECT_FALSE (canButtonView->KcanAcceptDrop (presetDrag.get()));
    EXPECT_FALSE (miniDialView->KcanAcceptDrop (presetDrag.get()));
    // Still unbound at this point, which the preset needs. The drop binds it, sets its action flag
    // and stores 5 as the value, and from then on the same preset is refused.
    ASSERT_TRUE (miniButtonView->KcanAcceptDrop (presetDrag.get()));
    ASSERT_TRUE (miniButtonView->KdropControls (presetDrag.get()));
    EXPECT_TRUE (KisPresetCommand (miniButton));
    EXPECT_TRUE (miniButton.KisAsAction());
    EXPECT_EQ (5, miniButton.KgetActionValue());
    EXPECT_FALSE (miniButtonView->KcanAcceptDrop (presetDrag.get()));

    // A dial dropped onto a CAN or mini dial binds it; Clear Control unbinds it and marks it modified.
    const std::tuple<KGUIControlComponent*, KControlBaseComponent*, KGUIControlComponent*> binds[] = {
        { canDialView.get(), &canDial, logicGain }, { miniDialView.get(), &miniDial, dspGain } };
    // Each target gets a source that the table above marks as acceptable: control logic for the
    // CAN dial and DSP for the mini dial.
    for (const auto& [view, model, source] : binds)
    {
        ASSERT_TRUE (view->KdropControls (KdragViews ({ source }).data.get()));
        EXPECT_TRUE (model->KhasDSPParameterID());
        // Reset after the drop, so that the modified flag checked below comes from clearing.
        model->KsetModified (false);
        view->KperformPopupAction (KControlBindingDrops::kPopupClearControl);
        EXPECT_FALSE (model->KhasDSPParameterID());
        EXPECT_TRUE (model->KisModified());
    }
    canDial.KsetParent (nullptr);
    canButton.KsetParent (nullptr);
}

// A dropped button decides how a mini button acts: an action button sends the source's
// effective minimum, a toggle clears the action flag.
TEST_F (PanelControlViews, MiniButtonTakesItsActionFromTheDroppedButton)
{
    // Type 0 is an action button, while 4 and 12 are not and must leave the mini button without
    // action flag and value.
    for (const auto& [buttonType, asAction] : { std::pair { 0, true }, std::pair { 4, false }, std::pair { 12, false } })
    {
        SCOPED_TRACE (buttonType);
        KControlMiniButtonComponent miniButton;
        miniButton.KobjectInitialize();
        auto view = KshowPanelView<KGUIControlMiniButtonComponent> (miniButton, 501312);
        ASSERT_NE (nullptr, view);

        // The Source parameter may be a dial or a button, so the mini button accepts it, and its
        // range of 0 to 8 has room for a minimum other than the default 0.
        auto source = KmakePanelSource<KControlButtonComponent> (kPanelSource, kPanelDSP);
        source->KsetButtonType (buttonType);
        source->KsetMinimum (2);
        // Read before the source is handed over, as the pointer is empty after the move. Asking
        // for the effective minimum avoids assuming that it equals the 2 set above.
        const auto minimum = source->KgetEffectiveMinimum();
        auto* sourceView = KsourceView (std::move (source));

        ASSERT_TRUE (view->KdropControls (KdragViews ({ sourceView }).data.get()));
        EXPECT_EQ (asAction, miniButton.KisAsAction());
        EXPECT_EQ (asAction ? minimum : KControlBaseComponent::kUnsetValue, miniButton.KgetActionValue());
    }
}

// Unbound controls are tinted pink, bound ones green; the mini views show their caption.
TEST_F (PanelControlViews, CANAndMiniControlsShowWhetherTheyAreBound)
{
    KControlMiniDialComponent miniDial;
    miniDial.KobjectInitialize();
    miniDial.KsetComponentSizeAndPosition (0, 0, 80, 80);
    miniDial.KsetMiniLabel ("Gain");
    auto view = KshowPanelView<KGUIControlMiniDialComponent> (miniDial, 501313);
    ASSERT_NE (nullptr, view);

    // Takes a new snapshot on each call, so the colour reflects the binding at that moment. The
    // point is close to the corner, away from the middle of the control.
    auto tintAt = [&] { return view->createComponentSnapshot (view->getLocalBounds()).getPixelAt (3, 3); };
    const auto unboundTint = tintAt();
    // Compares the channels and not exact colours, so a change of shade is allowed as long as
    // unbound leans to red and bound to green.
    EXPECT_GT (unboundTint.getRed(), unboundTint.getGreen());

    ASSERT_TRUE (view->KdropControls (KdragViews ({ KsourceView (KmakePanelSource<KControlDialComponent> (kPanelGain, kPanelDSP)) }).data.get()));
    const auto boundTint = tintAt();
    EXPECT_GT (boundTint.getGreen(), boundTint.getRed());
    EXPECT_TRUE (KTest::KwriteSnapshot (*view, "MiniDialBound").existsAsFile());
}
