#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The drawing resources every canvas view reads: named colours, the IO point symbol outlines,
// the compiled-in pictures with their sizes and the stop cursor. Made once before the first
// view by KcreateCanvasResources and released after the last by KreleaseCanvasResources;
// before and after, colours are transparent black, paths and the cursor absent and images
// null. Message thread only.

// Canvas colours (ARGB).
extern juce::Colour gColourDefaultComponent;
extern juce::Colour gColourDefaultText;
extern juce::Colour gColourDefaultBorder;
extern juce::Colour gColourDefaultGradient;
extern juce::Colour gColourDefaultBackground;
extern juce::Colour gColourSystemComponentFill;
extern juce::Colour gColourModuleFill;
extern juce::Colour gColourModuleFillInvalid;
extern juce::Colour gColourPhysicalCard1;
extern juce::Colour gColourPhysicalCard2;
extern juce::Colour gColourPhysicalCard3;
extern juce::Colour gColourPhysicalCard4;
extern juce::Colour gColourPhysicalCard5;
extern juce::Colour gColourPhysicalCard6;
extern juce::Colour gColourPhysicalCard7;
extern juce::Colour gColourPhysicalCard8;
extern juce::Colour gColourPhysicalCard9;
extern juce::Colour gColourPhysicalCard10;
extern juce::Colour gColourDSPIOModuleMark;
extern juce::Colour gColourCTLModuleFill;
extern juce::Colour gColourCTLFeedbackModuleFill;
extern juce::Colour gColourCTLIOModuleFill;
extern juce::Colour gColourLocalIOUnlinked;
extern juce::Colour gColourSystemNetworkIOUnlinked;
extern juce::Colour gColourSystemIOUnlinked;
extern juce::Colour gColourPhysicalIOUnlinked;
extern juce::Colour gColourCTLIOUnlinked;
extern juce::Colour gColourSystemNetworkIOLinked;
extern juce::Colour gColourSystemIOLinked;
extern juce::Colour gColourSystemPortUnlinked;
extern juce::Colour gColourPhysicalIOLinked;
extern juce::Colour gColourLocalIOLinked;
extern juce::Colour gColourSystemPortLinked;
extern juce::Colour gColourLinkInitial;
extern juce::Colour gColourLinkNormal;
extern juce::Colour gColourIOSelected;
extern juce::Colour gColourSystemLink;
extern juce::Colour gColourIOHighlight;
extern juce::Colour gColourSystemNetworkLink;
extern juce::Colour gColourLinkSelected;
extern juce::Colour gColourScrollWindowBackground;

/** The other palette entries, for the panels, dialogs and views outside the canvas, in the order
    they are set. */
extern juce::Array<juce::Colour> gColourPaletteOthers;

// IO point symbol outlines, each in a local box with its top-left corner at (0, 0).
extern std::unique_ptr<juce::Path> gPathAudioIn;
extern std::unique_ptr<juce::Path> gPathAudioOut;
extern std::unique_ptr<juce::Path> gPathAudioInOut;
extern std::unique_ptr<juce::Path> gPathLogicIn;
extern std::unique_ptr<juce::Path> gPathLogicOut;
extern std::unique_ptr<juce::Path> gPathLogicInOut;
extern std::unique_ptr<juce::Path> gPathControlIn;
extern std::unique_ptr<juce::Path> gPathControlOut;
extern std::unique_ptr<juce::Path> gPathControlInOut;
extern std::unique_ptr<juce::Path> gPathNumericIn;
extern std::unique_ptr<juce::Path> gPathNumericOut;
extern std::unique_ptr<juce::Path> gPathNumericInOut;
extern std::unique_ptr<juce::Path> gPathByteStreamIn;
extern std::unique_ptr<juce::Path> gPathByteStreamOut;
extern std::unique_ptr<juce::Path> gPathByteStreamInOut;
extern std::unique_ptr<juce::Path> gPathDanteDown;
extern std::unique_ptr<juce::Path> gPathDanteLeft;
extern std::unique_ptr<juce::Path> gPathPhysicalIn;
extern std::unique_ptr<juce::Path> gPathPhysicalOut;
extern std::unique_ptr<juce::Path> gPathDanteOverviewMarker;

// Compiled-in pictures; null when the resource is missing.
extern juce::Image gImageNetworkPortOn;
extern juce::Image gImageNetworkPortOff;
extern juce::Image gImageNetworkInterface;
extern juce::Image gImageRS232;
extern juce::Image gImageRS485;
extern juce::Image gImagePot;
extern juce::Image gImageUsb;
extern juce::Image gImagePleaseWait;
extern juce::Image gImageReadyIcon;
extern juce::Image gImageMuteIcon;
extern juce::Image gImageClockOkIcon;
extern juce::Image gImageClockWarningIcon;
extern juce::Image gImageLockIcon;
extern juce::Image gImageUnlockIcon;
extern juce::Image gImageWarningIcon;
extern juce::Image gImageErrorIcon;
extern juce::Image gImageDanteIcon;
extern juce::Image gImageTile;
extern juce::Image gImageTransparentTileBlack;
extern juce::Image gImageStopCursor;

// Pixel sizes of the pictures that views lay out; 0 when the picture is missing.
extern int gImageNetworkPortOnWidth, gImageNetworkPortOnHeight;
extern int gImageNetworkInterfaceWidth, gImageNetworkInterfaceHeight;
extern int gImageRS232Width, gImageRS232Height;
extern int gImageRS485Width, gImageRS485Height;
extern int gImagePotWidth, gImagePotHeight;
extern int gImageUsbWidth, gImageUsbHeight;
extern int gImagePleaseWaitWidth, gImagePleaseWaitHeight;
extern int gImageReadyIconWidth, gImageReadyIconHeight;
extern int gImageMuteIconWidth, gImageMuteIconHeight;
extern int gImageLockIconWidth, gImageLockIconHeight;
extern int gImageUnlockIconWidth, gImageUnlockIconHeight;
extern int gImageWarningIconWidth, gImageWarningIconHeight;
extern int gImageErrorIconWidth, gImageErrorIconHeight;
extern int gImageDanteIconWidth;

/** The cursor of the control-page views, hot spot (10, 10); absent without its picture. */
extern std::unique_ptr<juce::MouseCursor> gStopCursor;

/** The cursor over a selected IO point: an arrow with a plus, drawn here. The framework's own
    copy cursor is decoded from a picture whose reader indexes out of its table on this
    platform. */
extern std::unique_ptr<juce::MouseCursor> gCopyCursor;

// Letters drawn on physical audio, control and logic points.
extern const juce::String gLabelAudio;
extern const juce::String gLabelControl;
extern const juce::String gLabelLogic;

/** Looks a compiled-in resource up by name: its bytes and size, or null. */
using KCanvasResourceLookup = std::function<const char* (const char* name, int& size)>;

/** Makes every resource: the paths, the colours, the overview marker, the pictures, their sizes, the cursor. */
void KcreateCanvasResources();

/** The same from another resource table (a table with entries missing, for instance). */
void KcreateCanvasResourcesFrom (const KCanvasResourceLookup& lookup);

/** Deletes the paths and the cursor, releases the pictures and clears the colours. */
void KreleaseCanvasResources();

/** A colour with an opacity: the alpha byte is opacity × 255 in single precision, rounded to
    the nearest integer with halves to even (0.3 gives 0x4C, 0.5 gives 0x80). */
juce::Colour KgetColourWithOpacity (juce::Colour opaque, float opacity);

/** Whether the resources are made (for the tests' process-state check). */
bool KareCanvasResourcesCreated();
