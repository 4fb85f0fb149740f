/*
 * Holds the canvas's shared drawing resources as globals: colours, connector and marker outlines,
 * pictures with their pixel sizes, and two mouse cursors. They start out empty at static
 * initialisation; one create call fills them, taking the pictures by name through a lookup
 * function and building the outlines, colours and copy cursor in code. The release call returns
 * them to the empty state, after which they can be created again. Drawing code reads the globals
 * directly, so creation has to come before the first use and release after the last one. Nothing
 * here locks, so creation, release and reading must not overlap on different threads.
 */
#include "ui/canvas/KCanvasResources.h"

#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"

#include <cmath>

// Until creation, and again after release, these are default colours, which in JUCE means
// transparent black. A read that comes too early therefore draws nothing visible instead of
// failing.
juce::Colour gColourDefaultComponent;
juce::Colour gColourDefaultText;
juce::Colour gColourDefaultBorder;
juce::Colour gColourDefaultGradient;
juce::Colour gColourDefaultBackground;
juce::Colour gColourSystemComponentFill;
juce::Colour gColourModuleFill;
juce::Colour gColourModuleFillInvalid;
juce::Colour gColourPhysicalCard1;
juce::Colour gColourPhysicalCard2;
juce::Colour gColourPhysicalCard3;
juce::Colour gColourPhysicalCard4;
juce::Colour gColourPhysicalCard5;
juce::Colour gColourPhysicalCard6;
juce::Colour gColourPhysicalCard7;
juce::Colour gColourPhysicalCard8;
juce::Colour gColourPhysicalCard9;
juce::Colour gColourPhysicalCard10;
juce::Colour gColourDSPIOModuleMark;
juce::Colour gColourCTLModuleFill;
juce::Colour gColourCTLFeedbackModuleFill;
juce::Colour gColourCTLIOModuleFill;
juce::Colour gColourLocalIOUnlinked;
juce::Colour gColourSystemNetworkIOUnlinked;
juce::Colour gColourSystemIOUnlinked;
juce::Colour gColourPhysicalIOUnlinked;
juce::Colour gColourCTLIOUnlinked;
juce::Colour gColourSystemNetworkIOLinked;
juce::Colour gColourSystemIOLinked;
juce::Colour gColourSystemPortUnlinked;
juce::Colour gColourPhysicalIOLinked;
juce::Colour gColourLocalIOLinked;
juce::Colour gColourSystemPortLinked;
juce::Colour gColourLinkInitial;
juce::Colour gColourLinkNormal;
juce::Colour gColourIOSelected;
juce::Colour gColourSystemLink;
juce::Colour gColourIOHighlight;
juce::Colour gColourSystemNetworkLink;
juce::Colour gColourLinkSelected;
juce::Colour gColourScrollWindowBackground;
// A list without names: position is the only key to an entry. While it is empty, JUCE's operator[]
// returns a default colour for whatever index is asked.
juce::Array<juce::Colour> gColourPaletteOthers;

// These pointers are null before creation and after release, so dereferencing one outside that
// span is undefined behaviour. The globals own the paths; a raw pointer or reference taken from
// one ends with the next create or release call.
std::unique_ptr<juce::Path> gPathAudioIn;
std::unique_ptr<juce::Path> gPathAudioOut;
std::unique_ptr<juce::Path> gPathAudioInOut;
std::unique_ptr<juce::Path> gPathLogicIn;
std::unique_ptr<juce::Path> gPathLogicOut;
std::unique_ptr<juce::Path> gPathLogicInOut;
std::unique_ptr<juce::Path> gPathControlIn;
std::unique_ptr<juce::Path> gPathControlOut;
std::unique_ptr<juce::Path> gPathControlInOut;
std::unique_ptr<juce::Path> gPathNumericIn;
std::unique_ptr<juce::Path> gPathNumericOut;
std::unique_ptr<juce::Path> gPathNumericInOut;
std::unique_ptr<juce::Path> gPathByteStreamIn;
std::unique_ptr<juce::Path> gPathByteStreamOut;
std::unique_ptr<juce::Path> gPathByteStreamInOut;
std::unique_ptr<juce::Path> gPathDanteDown;
std::unique_ptr<juce::Path> gPathDanteLeft;
std::unique_ptr<juce::Path> gPathPhysicalIn;
std::unique_ptr<juce::Path> gPathPhysicalOut;
std::unique_ptr<juce::Path> gPathDanteOverviewMarker;

// Null images until they are loaded. One whose resource is absent stays null after creation too,
// so a valid picture cannot be assumed from the created flag.
juce::Image gImageNetworkPortOn;
juce::Image gImageNetworkPortOff;
juce::Image gImageNetworkInterface;
juce::Image gImageRS232;
juce::Image gImageRS485;
juce::Image gImagePot;
juce::Image gImageUsb;
juce::Image gImagePleaseWait;
juce::Image gImageReadyIcon;
juce::Image gImageMuteIcon;
juce::Image gImageClockOkIcon;
juce::Image gImageClockWarningIcon;
juce::Image gImageLockIcon;
juce::Image gImageUnlockIcon;
juce::Image gImageWarningIcon;
juce::Image gImageErrorIcon;
juce::Image gImageDanteIcon;
juce::Image gImageTile;
juce::Image gImageTransparentTileBlack;
juce::Image gImageStopCursor;
// Pixel sizes copied once at load time, so that layout code need not ask the image. They don't
// follow an image that is assigned later. Zero means that there is no picture. Several images have
// no size here, and the Dante icon has a width only.
int gImageNetworkPortOnWidth = 0, gImageNetworkPortOnHeight = 0;
int gImageNetworkInterfaceWidth = 0, gImageNetworkInterfaceHeight = 0;
int gImageRS232Width = 0, gImageRS232Height = 0;
int gImageRS485Width = 0, gImageRS485Height = 0;
int gImagePotWidth = 0, gImagePotHeight = 0;
int gImageUsbWidth = 0, gImageUsbHeight = 0;
int gImagePleaseWaitWidth = 0, gImagePleaseWaitHeight = 0;
int gImageReadyIconWidth = 0, gImageReadyIconHeight = 0;
int gImageMuteIconWidth = 0, gImageMuteIconHeight = 0;
int gImageLockIconWidth = 0, gImageLockIconHeight = 0;
int gImageUnlockIconWidth = 0, gImageUnlockIconHeight = 0;
int gImageWarningIconWidth = 0, gImageWarningIconHeight = 0;
int gImageErrorIconWidth = 0, gImageErrorIconHeight = 0;
int gImageDanteIconWidth = 0;
// Pointers rather than plain cursors, so that null can stand for "not created". The stop cursor
// can also be null after a successful creation, when its picture could not be loaded; the copy
// cursor is drawn in code and doesn't depend on a resource.
std::unique_ptr<juce::MouseCursor> gStopCursor;
std::unique_ptr<juce::MouseCursor> gCopyCursor;

// Built at static initialisation and left alone by create and release. Being const at namespace
// scope, they have internal linkage unless an extern declaration is seen before this point.
const juce::String gLabelAudio ("A");
const juce::String gLabelControl ("GC");
const juce::String gLabelLogic ("G");

namespace
{
    // Tells that a creation ran to its end, not that every picture was found. It is the reliable
    // test for this state, because some created values, such as the transparent default
    // background, equal the empty ones.
    bool canvasResourcesCreated = false;

    // Joins the points in the given order and closes the shape, so the list must not repeat its
    // first point at the end. Three points give a triangle. An empty list gives an empty path, not
    // a null pointer.
    std::unique_ptr<juce::Path> makeOutline (std::initializer_list<juce::Point<float>> points)
    {
        auto path = std::make_unique<juce::Path>();
        bool first = true;
        for (const auto& point : points)
        {
            // The first point has to open the sub-path. JUCE's lineTo on an empty path starts from
            // 0,0, which would add an unwanted corner to outlines that begin elsewhere, such as
            // the marker starting at 257,50.
            if (first)
                path->startNewSubPath (point);
            else
                path->lineTo (point);
            first = false;
        }
        path->closeSubPath();
        return path;
    }

    // Fills the 15 by 8 box that the audio and logic connectors also use. Each call makes a new
    // path, because every global owns its own.
    std::unique_ptr<juce::Path> makeEllipse()
    {
        auto path = std::make_unique<juce::Path>();
        path->addEllipse (0.0f, 0.0f, 15.0f, 8.0f);
        return path;
    }

    std::unique_ptr<juce::Path> makeRectangleOutline()
    {
        return makeOutline ({ { 0.0f, 0.0f }, { 15.0f, 0.0f }, { 15.0f, 8.0f }, { 0.0f, 8.0f } });
    }

    // The outlines are built in local coordinates with their bounding area starting at or near
    // 0,0; the caller has to move them into place when drawing. They are shared objects, so
    // applying a transform to one directly would change it for every later user. Most connectors
    // fit a 15 by 8 box, but the numeric ones are 9 high and two of the in/out shapes are 10 high.
    void makeCanvasPaths()
    {
        gPathAudioIn = std::make_unique<juce::Path>();
        gPathAudioIn->startNewSubPath (0.0f, 0.0f);
        gPathAudioIn->lineTo (11.25f, 0.0f);
        // The middle pair is the control point, which the curve approaches but doesn't touch.
        // Halfway along, x is 0.25 × 11.25 + 0.5 × 15 + 0.25 × 11.25 = 13.125, so the visible
        // shape ends there and not at 15.
        gPathAudioIn->quadraticTo (15.0f, 4.0f, 11.25f, 8.0f);
        gPathAudioIn->lineTo (0.0f, 8.0f);
        gPathAudioIn->closeSubPath();

        gPathAudioOut = std::make_unique<juce::Path>();
        gPathAudioOut->startNewSubPath (15.0f, 0.0f);
        gPathAudioOut->lineTo (15.0f, 8.0f);
        gPathAudioOut->lineTo (3.75f, 8.0f);
        // The mirror image of the input's curve: halfway along, x is 0.5 × 3.75 = 1.875, so the
        // shape covers 1.875 to 15.
        gPathAudioOut->quadraticTo (0.0f, 4.0f, 3.75f, 0.0f);
        gPathAudioOut->closeSubPath();

        gPathAudioInOut = std::make_unique<juce::Path>();
        // Starts in the middle of the top edge and runs clockwise through both curved ends. The
        // shape covers x from 1.875 to 13.125, so it is narrower on both sides than the nominal
        // 15.
        gPathAudioInOut->startNewSubPath (7.5f, 0.0f);
        gPathAudioInOut->lineTo (11.25f, 0.0f);
        gPathAudioInOut->quadraticTo (15.0f, 4.0f, 11.25f, 8.0f);
        gPathAudioInOut->lineTo (3.75f, 8.0f);
        gPathAudioInOut->quadraticTo (0.0f, 4.0f, 3.75f, 0.0f);
        gPathAudioInOut->closeSubPath();

        // Input and output are told apart by direction: the input's tip is at the right, x = 15,
        // and the output's at the left, x = 0. The in/out shape has both tips and becomes a
        // diamond.
        gPathLogicIn = makeOutline ({ { 0.0f, 0.0f }, { 15.0f, 4.0f }, { 0.0f, 8.0f } });
        gPathLogicOut = makeOutline ({ { 0.0f, 4.0f }, { 15.0f, 0.0f }, { 15.0f, 8.0f } });
        gPathLogicInOut = makeOutline ({ { 0.0f, 4.0f }, { 7.5f, 0.0f }, { 15.0f, 4.0f }, { 7.5f, 8.0f } });
        // Input and output look the same here, so the outline alone doesn't show the direction,
        // unlike for audio and logic. The same holds for the three byte stream rectangles and the
        // two physical ones below.
        gPathControlIn = makeEllipse();
        gPathControlOut = makeEllipse();
        // This diamond is 10 high with its middle at y = 5, not 8 and 4 as for logic. Code that
        // centres connectors on a fixed height of 8 would place it one unit too low. The numeric
        // in/out shape has the same corners.
        gPathControlInOut = makeOutline ({ { 7.5f, 0.0f }, { 0.0f, 5.0f }, { 7.5f, 10.0f }, { 15.0f, 5.0f } });
        // A trapezium that narrows from 9 high at the left edge to 5 high, y 2 to 7, at the right;
        // the output is its mirror image. Both have their middle at y = 4.5.
        gPathNumericIn = makeOutline ({ { 0.0f, 0.0f }, { 15.0f, 2.0f }, { 15.0f, 7.0f }, { 0.0f, 9.0f } });
        gPathNumericOut = makeOutline ({ { 0.0f, 2.0f }, { 15.0f, 0.0f }, { 15.0f, 9.0f }, { 0.0f, 7.0f } });
        gPathNumericInOut = makeOutline ({ { 7.5f, 0.0f }, { 0.0f, 5.0f }, { 7.5f, 10.0f }, { 15.0f, 5.0f } });
        gPathByteStreamIn = makeRectangleOutline();
        gPathByteStreamOut = makeRectangleOutline();
        gPathByteStreamInOut = makeRectangleOutline();
        // The arrow-shaped outlines are 20 long with a tip that takes up the last third, about
        // 6.67. Pointing down, the sides end at y = 13.33 and the tip is at 20; pointing left, the
        // sides end at x = 6.67 and the tip is at 0. Hence the two fractions.
        const float twoThirdsOf20 = 40.0f / 3.0f;
        const float oneThirdOf20 = 20.0f / 3.0f;
        gPathDanteDown = makeOutline ({ { 12.0f, 0.0f }, { 12.0f, twoThirdsOf20 }, { 6.0f, 20.0f }, { 0.0f, twoThirdsOf20 }, { 0.0f, 0.0f } });
        gPathDanteLeft = makeOutline ({ { 20.0f, 0.0f }, { 20.0f, 12.0f }, { oneThirdOf20, 12.0f }, { 0.0f, 6.0f }, { oneThirdOf20, 0.0f } });
        gPathPhysicalIn = makeRectangleOutline();
        gPathPhysicalOut = makeRectangleOutline();
    }

    // Can run again at any time, since it overwrites each value and rebuilds the palette from
    // empty. Opacities go through the shared rounding function, so equal opacities give equal
    // alpha values throughout: 0.4 gives 102 and 0.7 gives 178.
    void setCanvasColours()
    {
        gColourDefaultComponent = juce::Colour (0xFF000000);
        gColourDefaultText = juce::Colour (0xFFFFFFFF);
        gColourDefaultBorder = juce::Colour (0xFF2F4F4F);
        gColourDefaultGradient = juce::Colour (0xFF000000);
        gColourDefaultBackground = juce::Colour (0x00000000);
        gColourSystemComponentFill = juce::Colour (0xFF808080);
        gColourModuleFill = juce::Colour (0xFF555555);
        gColourModuleFillInvalid = KgetColourWithOpacity (juce::Colour (0xFF5A0A0A), 0.7f);
        gColourPhysicalCard1 = juce::Colour (0xFF6060FF);
        gColourPhysicalCard2 = juce::Colour (0xFF60A060);
        gColourPhysicalCard3 = juce::Colour (0xFF8273FF);
        gColourPhysicalCard4 = juce::Colour (0xFFE0A050);
        gColourPhysicalCard5 = juce::Colour (0xFFD06A3E);
        gColourPhysicalCard6 = juce::Colour (0xFFC0C0FF);
        gColourPhysicalCard7 = juce::Colour (0xFFC0C0FF);
        gColourPhysicalCard8 = juce::Colour (0xFF808080);
        gColourPhysicalCard9 = juce::Colour (0xFFC0C0C0);
        gColourPhysicalCard10 = juce::Colour (0xFFE4CD05);
        gColourDSPIOModuleMark = juce::Colour (0xFF808080);
        gColourCTLModuleFill = juce::Colour (0xFF8A8A8A);
        gColourCTLFeedbackModuleFill = juce::Colour (0xFFA0A0FF);
        gColourCTLIOModuleFill = KgetColourWithOpacity (juce::Colour (0xFF008000), 0.7f);
        // An unlinked colour is the matching linked colour at opacity 0.4, so that a connector
        // keeps its hue and only gains strength once linked. Local, network, system, physical and
        // port colours follow this; when one of a pair changes, the other must change with it. The
        // pairs are written out separately, so nothing enforces that.
        gColourLocalIOUnlinked = KgetColourWithOpacity (juce::Colour (0xFFFFC0CB), 0.4f);
        gColourSystemNetworkIOUnlinked = KgetColourWithOpacity (juce::Colour (0xFF202020), 0.4f);
        gColourSystemIOUnlinked = KgetColourWithOpacity (juce::Colour (0xFF2020A0), 0.4f);
        gColourPhysicalIOUnlinked = KgetColourWithOpacity (juce::Colour (0xFF009000), 0.4f);
        gColourCTLIOUnlinked = KgetColourWithOpacity (juce::Colour (0xFFFFC0CB), 0.4f);
        gColourSystemNetworkIOLinked = juce::Colour (0xFF202020);
        gColourSystemIOLinked = juce::Colour (0xFF2020A0);
        gColourSystemPortUnlinked = KgetColourWithOpacity (juce::Colour (0xFFFFC0CB), 0.4f);
        gColourPhysicalIOLinked = juce::Colour (0xFF009000);
        gColourLocalIOLinked = juce::Colour (0xFFFFC0CB);
        gColourSystemPortLinked = juce::Colour (0xFFFFC0CB);
        gColourLinkInitial = juce::Colour (0xFF00008B);
        gColourLinkNormal = juce::Colour (0xFF00008B);
        gColourIOSelected = juce::Colour (0xFFC6802F);
        // The same value as the linked system connector, so that a line and its end points look
        // alike; the network link below matches its connector in the same way.
        gColourSystemLink = juce::Colour (0xFF2020A0);
        gColourIOHighlight = juce::Colour (0xFFFF0000);
        gColourSystemNetworkLink = juce::Colour (0xFF202020);
        gColourLinkSelected = juce::Colour (0xFFFFA500);
        // Without emptying the list, a second creation would append another full set behind the
        // first. The quick form keeps the storage, which is about to be filled again.
        gColourPaletteOthers.clearQuick();
        // Order matters from here on: inserting or removing an entry shifts the index of every
        // later one, so new colours belong at the end. Repeated values are separate entries and
        // must not be merged; indices 14 and 15, for example, are both 0xFF262626. The last index
        // is 66.
        gColourPaletteOthers.add (juce::Colour (0xFFCBCBCB));
        gColourPaletteOthers.add (juce::Colour (0xFF828282));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFF000000), 0.6f));
        gColourPaletteOthers.add (juce::Colour (0xFFD2D2D2));
        gColourPaletteOthers.add (juce::Colour (0xFF828282));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFF000000), 0.6f));
        gColourPaletteOthers.add (juce::Colour (0xFFD2D2D2));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFF000000), 0.6f));
        gColourPaletteOthers.add (juce::Colour (0xFF33FF33));
        gColourPaletteOthers.add (juce::Colour (0xFFA0A0A0));
        gColourPaletteOthers.add (juce::Colour (0xFFA0A0A0));
        gColourPaletteOthers.add (juce::Colour (0xFF606060));
        gColourPaletteOthers.add (juce::Colour (0xFFD06060));
        gColourPaletteOthers.add (juce::Colour (0xFFBFC6CD));
        gColourPaletteOthers.add (juce::Colour (0xFF262626));
        gColourPaletteOthers.add (juce::Colour (0xFF262626));
        gColourPaletteOthers.add (juce::Colour (0xFF323232));
        gColourPaletteOthers.add (juce::Colour (0xFF121212));
        gColourPaletteOthers.add (juce::Colour (0xFFDDDDDD));
        gColourPaletteOthers.add (juce::Colour (0xFF323232));
        gColourPaletteOthers.add (juce::Colour (0xFF4D4D4D));
        gColourPaletteOthers.add (juce::Colour (0xFFBFC6CD));
        gColourPaletteOthers.add (juce::Colour (0xFFEAEAEA));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFFFFFF), 0.7f));
        // A fully transparent entry at index 24. It holds its place in the order, and it equals
        // what an out-of-range index returns, so the value alone can't show whether an index was
        // valid.
        gColourPaletteOthers.add (juce::Colour (0x00000000));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFFA500), 0.3f));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFF008000), 0.5f));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFFC0CB), 0.3f));
        gColourPaletteOthers.add (juce::Colour (0xFF630000));
        gColourPaletteOthers.add (juce::Colour (0xFFFF0000));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFF000000), 0.5f));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFFC0CB), 0.4f));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFF0000), 0.3f));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFF0000), 0.5f));
        gColourPaletteOthers.add (juce::Colour (0xFF00A0DC));
        gColourPaletteOthers.add (juce::Colour (0xFF003232));
        gColourPaletteOthers.add (juce::Colour (0xFFFF0000));
        gColourPaletteOthers.add (juce::Colour (0xFF57578E));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFF84A0E8), 0.4f));
        gColourPaletteOthers.add (juce::Colour (0xFF404040));
        gColourPaletteOthers.add (juce::Colour (0xFF606060));
        gColourPaletteOthers.add (juce::Colour (0xFFFFFFFF));
        gColourPaletteOthers.add (juce::Colour (0xFF999999));
        gColourPaletteOthers.add (juce::Colour (0xFFFFFFFF));
        gColourPaletteOthers.add (juce::Colour (0xFFC0C0C0));
        gColourPaletteOthers.add (juce::Colour (0xFFA0A0A0));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFFA500), 0.4f));
        gColourPaletteOthers.add (juce::Colour (0xFF4AB436));
        gColourPaletteOthers.add (KgetColourWithOpacity (juce::Colour (0xFFFF0000), 0.4f));
        gColourPaletteOthers.add (juce::Colour (0xFF00FF00));
        gColourPaletteOthers.add (juce::Colour (0xFF1187D4));
        gColourPaletteOthers.add (juce::Colour (0xFF57578E));
        gColourPaletteOthers.add (juce::Colour (0xFF008000));
        gColourPaletteOthers.add (juce::Colour (0xFF008000));
        gColourPaletteOthers.add (juce::Colour (0xFF000000));
        gColourPaletteOthers.add (juce::Colour (0xFF323232));
        gColourPaletteOthers.add (juce::Colour (0xFFBFC6CD));
        gColourPaletteOthers.add (juce::Colour (0xFF9A9A9A));
        gColourPaletteOthers.add (juce::Colour (0xFFEEEEEE));
        gColourPaletteOthers.add (juce::Colour (0xFFDDDDDD));
        gColourPaletteOthers.add (juce::Colour (0xFF5D5D5D));
        gColourPaletteOthers.add (juce::Colour (0xFFEDEDED));
        gColourPaletteOthers.add (juce::Colour (0xFFAAAAAA));
        gColourPaletteOthers.add (juce::Colour (0xFF494949));
        gColourPaletteOthers.add (juce::Colour (0xFF87A7FF));
        gColourPaletteOthers.add (juce::Colour (0xFF3757FF));
        gColourPaletteOthers.add (juce::Colour (0xFF37FFFF));
        gColourScrollWindowBackground = juce::Colour (0xFFCDCDCD);
    }

    // Returns a null image when the lookup finds nothing, so a missing picture doesn't stop the
    // creation. The result has to be checked with isValid before its content is relied on.
    juce::Image loadCanvasImage (const KCanvasResourceLookup& lookup, const char* name)
    {
        // Starts at zero so that a lookup that leaves the size untouched counts as a failure.
        int size = 0;
        const char* data = lookup (name, size);
        // A size of zero or less is rejected before the cast below, where a negative int would
        // turn into a huge size_t and make the decoder read far beyond the data.
        if (data == nullptr || size <= 0)
            return {};
        return KUtility::KdecodeOutsideImage (data, (size_t) size);
    }

    void loadCanvasImages (const KCanvasResourceLookup& lookup)
    {
        // The names are plain text keys, so a misspelt one still compiles and shows up only as a
        // null image at run time. They must match what the lookup knows, character for character.
        gImageNetworkPortOn = loadCanvasImage (lookup, "NetworkPortOn_png");
        gImageNetworkPortOff = loadCanvasImage (lookup, "NetworkPortOff_png");
        gImageNetworkInterface = loadCanvasImage (lookup, "NetworkInterface_png");
        gImageRS232 = loadCanvasImage (lookup, "RS232_png");
        gImageRS485 = loadCanvasImage (lookup, "RS485_png");
        gImagePot = loadCanvasImage (lookup, "Pot_png");
        gImageUsb = loadCanvasImage (lookup, "Usb_png");
        gImagePleaseWait = loadCanvasImage (lookup, "PleaseWait_png");
        gImageReadyIcon = loadCanvasImage (lookup, "ReadyIcon_png");
        gImageMuteIcon = loadCanvasImage (lookup, "MuteIcon_png");
        gImageClockOkIcon = loadCanvasImage (lookup, "ClockOkIcon_png");
        gImageClockWarningIcon = loadCanvasImage (lookup, "ClockWarningIcon_png");
        gImageLockIcon = loadCanvasImage (lookup, "LockIcon_png");
        gImageUnlockIcon = loadCanvasImage (lookup, "UnlockIcon_png");
        gImageWarningIcon = loadCanvasImage (lookup, "WarningIcon_png");
        gImageErrorIcon = loadCanvasImage (lookup, "ErrorIcon_png");
        gImageDanteIcon = loadCanvasImage (lookup, "DanteIcon_png");
        gImageTile = loadCanvasImage (lookup, "Tile_png");
        gImageTransparentTileBlack = loadCanvasImage (lookup, "TransparentTileBlack_png");
        // The sizes are taken after the images above are assigned. Sizes from an earlier creation
        // are overwritten too, with 0 when the picture is null this time, so image and size agree.
        gImageNetworkPortOnWidth = gImageNetworkPortOn.isValid() ? gImageNetworkPortOn.getWidth() : 0;
        gImageNetworkPortOnHeight = gImageNetworkPortOn.isValid() ? gImageNetworkPortOn.getHeight() : 0;
        gImageNetworkInterfaceWidth = gImageNetworkInterface.isValid() ? gImageNetworkInterface.getWidth() : 0;
        gImageNetworkInterfaceHeight = gImageNetworkInterface.isValid() ? gImageNetworkInterface.getHeight() : 0;
        gImageRS232Width = gImageRS232.isValid() ? gImageRS232.getWidth() : 0;
        gImageRS232Height = gImageRS232.isValid() ? gImageRS232.getHeight() : 0;
        gImageRS485Width = gImageRS485.isValid() ? gImageRS485.getWidth() : 0;
        gImageRS485Height = gImageRS485.isValid() ? gImageRS485.getHeight() : 0;
        gImagePotWidth = gImagePot.isValid() ? gImagePot.getWidth() : 0;
        gImagePotHeight = gImagePot.isValid() ? gImagePot.getHeight() : 0;
        gImageUsbWidth = gImageUsb.isValid() ? gImageUsb.getWidth() : 0;
        gImageUsbHeight = gImageUsb.isValid() ? gImageUsb.getHeight() : 0;
        gImagePleaseWaitWidth = gImagePleaseWait.isValid() ? gImagePleaseWait.getWidth() : 0;
        gImagePleaseWaitHeight = gImagePleaseWait.isValid() ? gImagePleaseWait.getHeight() : 0;
        gImageReadyIconWidth = gImageReadyIcon.isValid() ? gImageReadyIcon.getWidth() : 0;
        gImageReadyIconHeight = gImageReadyIcon.isValid() ? gImageReadyIcon.getHeight() : 0;
        gImageMuteIconWidth = gImageMuteIcon.isValid() ? gImageMuteIcon.getWidth() : 0;
        gImageMuteIconHeight = gImageMuteIcon.isValid() ? gImageMuteIcon.getHeight() : 0;
        gImageLockIconWidth = gImageLockIcon.isValid() ? gImageLockIcon.getWidth() : 0;
        gImageLockIconHeight = gImageLockIcon.isValid() ? gImageLockIcon.getHeight() : 0;
        gImageUnlockIconWidth = gImageUnlockIcon.isValid() ? gImageUnlockIcon.getWidth() : 0;
        gImageUnlockIconHeight = gImageUnlockIcon.isValid() ? gImageUnlockIcon.getHeight() : 0;
        gImageWarningIconWidth = gImageWarningIcon.isValid() ? gImageWarningIcon.getWidth() : 0;
        gImageWarningIconHeight = gImageWarningIcon.isValid() ? gImageWarningIcon.getHeight() : 0;
        gImageErrorIconWidth = gImageErrorIcon.isValid() ? gImageErrorIcon.getWidth() : 0;
        gImageErrorIconHeight = gImageErrorIcon.isValid() ? gImageErrorIcon.getHeight() : 0;
        gImageDanteIconWidth = gImageDanteIcon.isValid() ? gImageDanteIcon.getWidth() : 0;
    }

    void makeStopCursor (const KCanvasResourceLookup& lookup)
    {
        // Dropped first, so that when a repeated creation fails to load the picture, no cursor
        // from the earlier round is left behind.
        gStopCursor.reset();
        gImageStopCursor = loadCanvasImage (lookup, "StopCursor_png");
        // The pointer stays null when there is no picture. The hot spot is pixel 10,10 of the
        // image, so a replacement picture with a different size or centre needs different numbers
        // here.
        if (gImageStopCursor.isValid())
            gStopCursor = std::make_unique<juce::MouseCursor> (gImageStopCursor, 10, 10);
    }

    // Draws an arrow with a small plus badge, so this cursor doesn't depend on a resource file.
    void makeCopyCursor()
    {
        // The last argument clears the image to transparent. Without it the pixels around the
        // arrow would be undefined and could show as a block behind the pointer.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        juce::Path arrow;
        arrow.startNewSubPath (1.0f, 1.0f);
        arrow.lineTo (1.0f, 14.0f);
        arrow.lineTo (4.5f, 10.5f);
        arrow.lineTo (7.0f, 16.0f);
        arrow.lineTo (9.0f, 15.0f);
        arrow.lineTo (6.5f, 9.5f);
        arrow.lineTo (11.0f, 9.5f);
        arrow.closeSubPath();
        // White inside and black outline keep the arrow visible on dark and light backgrounds. The
        // fill comes first, because a later fill would cover the inner half of the outline.
        g.setColour (juce::Colours::white);
        g.fillPath (arrow);
        g.setColour (juce::Colours::black);
        g.strokePath (arrow, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colours::white);
        // The badge covers pixels 11 to 18 in both directions, which still fits the 20 by 20
        // image, and its centre is at 15,15.
        g.fillRect (11, 11, 8, 8);
        g.setColour (juce::Colours::black);
        g.drawRect (11, 11, 8, 8);
        // The two bars cross to form the plus. The horizontal one covers x 13 to 16 and y 14 to
        // 15, the vertical one x 14 to 15 and y 13 to 16, so both are centred on 15,15. Moving the
        // badge means moving all four rectangles.
        g.fillRect (13, 14, 4, 2);
        g.fillRect (14, 13, 2, 4);
        // The hot spot is the tip of the arrow, the point 1,1 where its path starts; the two must
        // change together.
        gCopyCursor = std::make_unique<juce::MouseCursor> (image, 1, 1);
    }
}

// Replaces the alpha and keeps red, green and blue; an alpha already in the given colour is lost,
// not multiplied.
juce::Colour KgetColourWithOpacity (juce::Colour opaque, float opacity)
{
    // Single precision on purpose: 0.3f × 255 is exactly 76.5 there, which goes to the even 76.
    const float scaled = opacity * 255.0f;
    // With the default rounding mode a half goes to the even neighbour: 0.5 gives 127.5 and then
    // 128, 0.7 gives 178.5 and then 178. Ordinary rounding would give 179 for the latter. The
    // limit turns an opacity of 1.2, which is 306, into 255 instead of letting the cast wrap. The
    // cast also picks the withAlpha overload for 0 to 255; the float one expects 0 to 1.
    const auto alpha = (juce::uint8) juce::jlimit (0.0f, 255.0f, std::nearbyint (scaled));
    return opaque.withAlpha (alpha);
}

void KcreateCanvasResources()
{
    // The small wrapper fits the program's named resources to the lookup type, so both ways of
    // creating share one implementation.
    KcreateCanvasResourcesFrom ([] (const char* name, int& size) { return KUtility::KgetNamedResource (name, size); });
}

// The lookup is used only during this call and isn't stored, so it may refer to the caller's local
// variables. Calling again without a release in between replaces everything, and pointers to the
// earlier paths and cursors then dangle.
void KcreateCanvasResourcesFrom (const KCanvasResourceLookup& lookup)
{
    makeCanvasPaths();
    setCanvasColours();
    // Unlike the other outlines, this triangle carries its position in its coordinates: the tip is
    // at 257,50 and the upright edge at x = 267 from y 40 to 60. It fits one fixed layout and must
    // be changed along with it.
    gPathDanteOverviewMarker = makeOutline ({ { 257.0f, 50.0f }, { 267.0f, 40.0f }, { 267.0f, 60.0f } });
    loadCanvasImages (lookup);
    makeStopCursor (lookup);
    makeCopyCursor();
    // Set last, so the flag doesn't report true on a first creation that is cut short by an
    // exception.
    canvasResourcesCreated = true;
}

// Frees paths, images and cursors at a chosen moment; otherwise they would live on until static
// destruction, after main has ended. Each new global needs a line here as well as in the creation.
// A second call changes nothing, as everything is already empty.
void KreleaseCanvasResources()
{
    gPathAudioIn.reset();
    gPathAudioOut.reset();
    gPathAudioInOut.reset();
    gPathLogicIn.reset();
    gPathLogicOut.reset();
    gPathLogicInOut.reset();
    gPathControlIn.reset();
    gPathControlOut.reset();
    gPathControlInOut.reset();
    gPathNumericIn.reset();
    gPathNumericOut.reset();
    gPathNumericInOut.reset();
    gPathByteStreamIn.reset();
    gPathByteStreamOut.reset();
    gPathByteStreamInOut.reset();
    gPathDanteDown.reset();
    gPathDanteLeft.reset();
    gPathPhysicalIn.reset();
    gPathPhysicalOut.reset();
    gPathDanteOverviewMarker.reset();
    // Assigning an empty image gives up only this reference. JUCE images share their pixels by
    // reference counting, so a copy held elsewhere keeps them alive.
    gImageNetworkPortOn = {};
    gImageNetworkPortOff = {};
    gImageNetworkInterface = {};
    gImageRS232 = {};
    gImageRS485 = {};
    gImagePot = {};
    gImageUsb = {};
    gImagePleaseWait = {};
    gImageReadyIcon = {};
    gImageMuteIcon = {};
    gImageClockOkIcon = {};
    gImageClockWarningIcon = {};
    gImageLockIcon = {};
    gImageUnlockIcon = {};
    gImageWarningIcon = {};
    gImageErrorIcon = {};
    gImageDanteIcon = {};
    gImageTile = {};
    gImageTransparentTileBlack = {};
    gImageStopCursor = {};
    // Cleared together with the images, so that layout code doesn't reserve room for pictures that
    // are gone.
    gImageNetworkPortOnWidth = gImageNetworkPortOnHeight = 0;
    gImageNetworkInterfaceWidth = gImageNetworkInterfaceHeight = 0;
    gImageRS232Width = gImageRS232Height = 0;
    gImageRS485Width = gImageRS485Height = 0;
    gImagePotWidth = gImagePotHeight = 0;
    gImageUsbWidth = gImageUsbHeight = 0;
    gImagePleaseWaitWidth = gImagePleaseWaitHeight = 0;
    gImageReadyIconWidth = gImageReadyIconHeight = 0;
    gImageMuteIconWidth = gImageMuteIconHeight = 0;
    gImageLockIconWidth = gImageLockIconHeight = 0;
    gImageUnlockIconWidth = gImageUnlockIconHeight = 0;
    gImageWarningIconWidth = gImageWarningIconHeight = 0;
    gImageErrorIconWidth = gImageErrorIconHeight = 0;
    gImageDanteIconWidth = 0;
    gColourDefaultComponent = {};
    gColourDefaultText = {};
    gColourDefaultBorder = {};
    gColourDefaultGradient = {};
    gColourDefaultBackground = {};
    gColourSystemComponentFill = {};
    gColourModuleFill = {};
    gColourModuleFillInvalid = {};
    gColourPhysicalCard1 = {};
    gColourPhysicalCard2 = {};
    gColourPhysicalCard3 = {};
    gColourPhysicalCard4 = {};
    gColourPhysicalCard5 = {};
    gColourPhysicalCard6 = {};
    gColourPhysicalCard7 = {};
    gColourPhysicalCard8 = {};
    gColourPhysicalCard9 = {};
    gColourPhysicalCard10 = {};
    gColourDSPIOModuleMark = {};
    gColourCTLModuleFill = {};
    gColourCTLFeedbackModuleFill = {};
    gColourCTLIOModuleFill = {};
    gColourLocalIOUnlinked = {};
    gColourSystemNetworkIOUnlinked = {};
    gColourSystemIOUnlinked = {};
    gColourPhysicalIOUnlinked = {};
    gColourCTLIOUnlinked = {};
    gColourSystemNetworkIOLinked = {};
    gColourSystemIOLinked = {};
    gColourSystemPortUnlinked = {};
    gColourPhysicalIOLinked = {};
    gColourLocalIOLinked = {};
    gColourSystemPortLinked = {};
    gColourLinkInitial = {};
    gColourLinkNormal = {};
    gColourIOSelected = {};
    gColourSystemLink = {};
    gColourIOHighlight = {};
    gColourSystemNetworkLink = {};
    gColourLinkSelected = {};
    gColourScrollWindowBackground = {};
    // Unlike the quick form used when filling, this also frees the array's storage.
    gColourPaletteOthers.clear();
    gStopCursor.reset();
    gCopyCursor.reset();
    canvasResourcesCreated = false;
}

// True from the end of a creation until the next release. Code that may run outside that span can
// ask here before it dereferences a path or the copy cursor; the stop cursor still needs its own
// null check.
bool KareCanvasResourcesCreated()
{
    return canvasResourcesCreated;
}
