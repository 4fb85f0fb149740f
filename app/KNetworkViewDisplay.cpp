/*
 * Turns the physical device manager's device notices into tiles and the tiles' requests into
 * manager calls, device commands or calls to display listeners. An added device gets a tile from
 * the object factory; adding or removing a tile lays out all the tiles again, which resizes the
 * component and so, through resized(), the header as well. The tiles are the container's children,
 * while the selection holds plain pointers to some of them, so a tile has to leave the selection
 * before it is deleted. The selection handlers change that list first and then announce whether it
 * is empty. Device updates are only noted by a timer, whose callback refreshes the tiles together.
 */
#include "app/KNetworkViewDisplay.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KClockTexts.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "proxies/KDeviceProxy.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include <algorithm>

namespace
{
    // The two kTilesText IDs are looked up with KgetLocalizedText, the kTilesMessage IDs with
    // KgetLocalizedMessageText; an ID must go to the function of its own kind.
    constexpr int kTilesTextHeader = 176;
    constexpr int kTilesTextNoInterface = 1004;
    constexpr int kTilesMessageRemoveFailed = 30;
    constexpr int kTilesMessageProceed = 36;
    constexpr int kTilesMessageRemoveOffline = 115;
    constexpr int kTilesMessageUpdateClock = 259;

    // The flow layout of the tiles.
    constexpr int kTilesLeftMargin = 20;
    // Keep this below the header's lowest edge: two lines end at 2 + 32 = 34, one pixel above the
    // first row.
    constexpr int kTilesFirstRowTop = 35;
    constexpr int kTilesHorizontalGap = 15;
    constexpr int kTilesVerticalGap = 10;
    constexpr int kTilesRightReserve = 25;

    // The header line above the tiles, and the gap it keeps to the panel's button strip.
    constexpr int kHeaderLeft = 20;
    constexpr int kHeaderTop = 2;
    constexpr int kHeaderHeight = 15;
    // Two lines still end above the first row of tiles.
    constexpr int kHeaderTwoLinesHeight = 32;
    constexpr int kHeaderRightReserve = 120;
    constexpr int kHeaderStripGap = 8;

    // A null device and a device without a proxy both count as offline, so the removal functions
    // treat the latter as removable.
    bool ktileDeviceIsOnline (const KPhysicalDevice* device)
    {
        const auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
        return proxy != nullptr && proxy->KisOnline();
    }
}

KNetworkViewDisplay::KNetworkViewDisplay()
{
    header.setText (KgetHeaderText (KUtility::KgetSystemSettings().localIPAddresses), juce::dontSendNotification);
    header.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    header.setFont (juce::Font (15.0f, juce::Font::plain));
    // Cut with an ellipsis rather than squeezed where the room is short.
    header.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (header);

    auto* manager = KPhysicalDeviceManager::KgetInstance();
    manager->KaddDeviceListener (this);
    manager->KaddRemovalListener (this);
}

// The tiles are only unhooked here, not deleted. KBaseContainer is the first base and so is
// destroyed last, when the listener and component parts of this object are already gone; a tile
// still registered with them could then call into destroyed parts.
KNetworkViewDisplay::~KNetworkViewDisplay()
{
    // The manager must never call a display that is gone; one already deleted (the services'
    // stop at exit deletes it) is not made again only to be left.
    if (auto* manager = KPhysicalDeviceManager::KfindInstance())
    {
        manager->KremoveDeviceListener (this);
        manager->KremoveRemovalListener (this);
    }
    stopTimer();
    selection.clear();
    displayListeners.clear();
    for (int i = KgetNumChildren(); --i >= 0;)
        if (auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (KgetChild (i)))
        {
            tile->KremoveGUIComponentListener (this);
            tile->KremoveNVListener (this);
            removeChildComponent (tile);
        }
}

// Each name is appended in brackets after two spaces, so the names A and B give the header text
// followed by "  [A]  [B]".
juce::String KNetworkViewDisplay::KgetHeaderText (const juce::StringArray& interfaces)
{
    juce::String text;
    if (interfaces.isEmpty())
        text = KUtility::KgetLocalizedText (kTilesTextNoInterface);
    for (const auto& name : interfaces)
        text << "  [" << name << "]";
    return KUtility::KgetLocalizedText (kTilesTextHeader) + text;
}

//==============================================================================
void KNetworkViewDisplay::KaddChild (KBaseObject* child)
{
    // Anything that is not a tile is turned away before it is stored, so it stays with the caller.
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (child);
    if (tile == nullptr)
        return;
    tile->KaddGUIComponentListener (this);
    tile->KaddNVListener (this);
    KBaseContainer::KaddChild (child);
    addAndMakeVisible (tile);
    // The newest tile goes on top; false keeps it from taking the keyboard focus.
    tile->toFront (false);
    KlayoutTiles();
    repaint();
}

void KNetworkViewDisplay::KremoveChild (KBaseObject* child)
{
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (child);
    if (tile == nullptr || ! KisChild (child))
        return;
    // The base call comes last because it ends the tile's life: deselecting, leaving its listeners
    // and taking it out of the view all still use the tile.
    kunselect (*tile);
    tile->KremoveGUIComponentListener (this);
    tile->KremoveNVListener (this);
    removeChildComponent (tile);
    KBaseContainer::KremoveChild (child);
    KlayoutTiles();
    repaint();
}

// With a display width of 800 and tiles of 220 by 120, the lefts are 20, 255 and 490 at top 35. A
// fourth tile would need 725 + 20 + 220 = 965, more than 775, so it starts a row at left 20, top
// 165 (35 + 10 + 120).
void KNetworkViewDisplay::KlayoutTiles()
{
    int left = kTilesLeftMargin, top = kTilesFirstRowTop, bottom = kTilesLeftMargin;
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (KgetChild (i));
        if (tile == nullptr)
            continue;
        const int width = tile->KgetComponentWidth();
        const int height = tile->KgetComponentHeight();
        if (left + kTilesLeftMargin + width > displayWidth - kTilesRightReserve)
        {
            left = kTilesLeftMargin;
            top = bottom;
            bottom = 0;
        }
        tile->KsetComponentPosition (left, top);
        left += kTilesHorizontalGap + width;
        // The tallest tile decides where the row ends. The vertical gap is already included, so
        // the next row can start exactly at this value.
        bottom = juce::jmax (bottom, top + kTilesVerticalGap + height);
    }

    // Taller than the panel: leave room for the scroll bar.
    if (bottom > displayHeight)
        setBounds (0, 0, displayWidth - kTilesRightReserve, bottom);
    else
        setBounds (0, 0, displayWidth - 5, displayHeight - 5);
}

void KNetworkViewDisplay::resized()
{
    // KlayoutTiles changes the bounds with setBounds, and the framework answers a changed size
    // with this call; that is how the header follows a new display width.
    klayoutHeader();
}

void KNetworkViewDisplay::KsetHeaderLimit (int right)
{
    headerLimit = right;
    klayoutHeader();
}

void KNetworkViewDisplay::klayoutHeader()
{
    // A component 795 wide gives 675. With a header limit of 500 the width drops to 500 - 8 - 20 =
    // 472, so the header ends at 492, 8 before the limit.
    int width = getWidth() - kHeaderRightReserve;
    if (headerLimit >= 0)
        width = juce::jmin (width, headerLimit - kHeaderStripGap - kHeaderLeft);
    // KisHeaderCut measures the label's present bounds, so the one-line size has to be set before
    // it is asked. It is asked again for the tooltip because the second line may have made enough
    // room.
    header.setBounds (kHeaderLeft, kHeaderTop, juce::jmax (0, width), kHeaderHeight);
    if (KisHeaderCut())
        header.setSize (header.getWidth(), kHeaderTwoLinesHeight);
    // A cut header still tells all of it.
    header.setTooltip (KisHeaderCut() ? header.getText() : juce::String());
}

bool KNetworkViewDisplay::KisHeaderCut() const
{
    // Laid out as the label draws it: as many lines as its height holds, never squeezed.
    const auto font = header.getFont();
    const auto room = header.getBorderSize().subtractedFrom (header.getLocalBounds()).toFloat();
    // The label's default border takes one pixel at the top and bottom. A height of 15 leaves 13,
    // which divides to 0 and is raised to one line; a height of 32 leaves 30, exactly two lines of
    // the 15 high font.
    const int lines = juce::jmax (1, (int) (room.getHeight() / font.getHeight()));
    if (lines == 1 || room.isEmpty())
        return font.getStringWidthFloat (header.getText()) > room.getWidth();

    juce::GlyphArrangement laidOut;
    // The font, justification, line count and scale must match those the label draws with, or the
    // answer would not fit what is seen.
    laidOut.addFittedText (font, header.getText(), room.getX(), room.getY(), room.getWidth(), room.getHeight(),
                           header.getJustificationType(), lines, header.getMinimumHorizontalScale());
    // Line breaking may drop spaces, so both sides are compared without white space: "A B" broken
    // into two lines still matches as "AB".
    juce::String shown;
    for (int i = 0; i < laidOut.getNumGlyphs(); ++i)
        if (! laidOut.getGlyph (i).isWhitespace())
            shown += juce::String::charToString (laidOut.getGlyph (i).getCharacter());
    // An ellipsis stands where characters were left out.
    return shown != header.getText().removeCharacters (" \t");
}

//==============================================================================
void KNetworkViewDisplay::KaddDisplayListener (KNetworkViewDisplayListener* listener)
{
    // Null and repeated listeners are ignored, so one removal is enough and no listener is called
    // twice for one event.
    if (listener != nullptr && std::find (displayListeners.begin(), displayListeners.end(), listener) == displayListeners.end())
        displayListeners.push_back (listener);
}

void KNetworkViewDisplay::KremoveDisplayListener (KNetworkViewDisplayListener* listener)
{
    displayListeners.erase (std::remove (displayListeners.begin(), displayListeners.end(), listener), displayListeners.end());
}

template <typename Call>
void KNetworkViewDisplay::kcallDisplayListeners (Call&& call)
{
    // The most recently added first; a listener may leave while it is called.
    const auto snapshot = displayListeners;
    // The copy keeps the iteration valid while the list changes. Looking each entry up in the live
    // list skips one that has left meanwhile, and a listener added during the round waits for the
    // next one.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (std::find (displayListeners.begin(), displayListeners.end(), *it) != displayListeners.end())
            call (**it);
}

void KNetworkViewDisplay::KsetDisplaySize (int width, int height)
{
    displayWidth = width;
    displayHeight = height;
    KlayoutTiles();
}

//==============================================================================
void KNetworkViewDisplay::kunselect (KNVDeviceGUIComponent& tile)
{
    tile.KsetSelected (false);
    selection.erase (std::remove (selection.begin(), selection.end(), &tile), selection.end());
}

void KNetworkViewDisplay::KdeselectAll()
{
    for (auto* tile : selection)
        tile->KsetSelected (false);
    selection.clear();
    KannounceSelectionStatus();
}

void KNetworkViewDisplay::KannounceSelectionStatus()
{
    // Read once before the calls, so the listeners of one round get the same answer even if one of
    // them changes the selection.
    const bool hasSelection = KhasSelection();
    kcallDisplayListeners ([hasSelection] (KNetworkViewDisplayListener& l) { l.KselectionStatusChanged (hasSelection); });
}

void KNetworkViewDisplay::KgetSelectedDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const
{
    deviceIDs.clear();
    for (auto* tile : selection)
    {
        auto* device = tile->KgetPhysicalDevice();
        // The 0 keeps the array in step with the selection: entry i belongs to selected tile i. A
        // device without a proxy also gives 0.
        deviceIDs.add (device != nullptr && device->KgetProxy() != nullptr ? device->KgetDeviceID() : 0);
    }
}

void KNetworkViewDisplay::KguiComponentDeSelectRequestHandler (KGUIComponent* view)
{
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (view);
    if (tile == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KNetworkViewDisplay::KguiComponentDeSelectRequestHandler: Trying to handle non-GUI object. Skipped!");
        return;
    }
    if (tile->KisSelected())
        kunselect (*tile);
    KannounceSelectionStatus();
}

void KNetworkViewDisplay::KguiComponentSelectRequestHandler (KGUIComponent* view)
{
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (view);
    // A tile that is already selected leaves the selection as it is, so a group of selected tiles
    // survives a select request from one of its members.
    if (tile != nullptr && ! tile->KisSelected())
    {
        for (auto* selected : selection)
            selected->KsetSelected (false);
        selection.clear();
        tile->KsetSelected (true);
        selection.push_back (tile);
    }
    KannounceSelectionStatus();
}

void KNetworkViewDisplay::KguiComponentToggleSelectRequestHandler (KGUIComponent* view)
{
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (view);
    if (tile == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KNetworkViewDisplay::KguiComponentToggleSelectRequestHandler: Trying to handle non-GUI object. Skipped!");
        return;
    }
    if (tile->KisSelected())
    {
        kunselect (*tile);
    }
    else
    {
        // Unlike a plain select request, this keeps the other tiles selected.
        tile->KsetSelected (true);
        selection.push_back (tile);
    }
    KannounceSelectionStatus();
}

void KNetworkViewDisplay::mouseDown (const juce::MouseEvent& event)
{
    // Other mouse buttons leave the selection alone.
    if (event.mods.isLeftButtonDown())
        KdeselectAll();
}

//==============================================================================
KNVDeviceGUIComponent* KNetworkViewDisplay::KgetTileOf (const KPhysicalDevice* device) const
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (KgetChild (i)); tile != nullptr && tile->KgetPhysicalDevice() == device)
            return tile;
    return nullptr;
}

void KNetworkViewDisplay::KphysicalDeviceAdded (KPhysicalDevice* device)
{
    if (device == nullptr)
        return;
    // The device names the kind of view to create. The unique_ptr deletes whatever is made unless
    // it proves to be a tile, and only then gives up ownership to the container.
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (device->KgetViewObjectID(), nullptr, dynamic_cast<KBaseObject*> (device)));
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (made.get());
    if (tile == nullptr)
        return;
    made.release();
    // The size must be set before KaddChild, which lays the tiles out by it.
    tile->KsetComponentSize (kTileWidth, kTileHeight);
    KaddChild (tile);
}

void KNetworkViewDisplay::KphysicalDeviceRemoved (KPhysicalDevice* device)
{
    if (auto* tile = KgetTileOf (device))
        KremoveChild (tile);
}

void KNetworkViewDisplay::KphysicalDeviceUpdated (KPhysicalDevice*)
{
    // Many updates come at once: one refresh of all tiles serves them all.
    startTimer (1);
}

void KNetworkViewDisplay::timerCallback()
{
    // A juce::Timer repeats until stopped; stopping it first makes this a single refresh until the
    // next device update starts it again.
    stopTimer();
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (KgetChild (i)))
            tile->KobtainDataFromModel();
}

//==============================================================================
void KNetworkViewDisplay::KnvDeviceRemoveRequestHandler (KNVDeviceGUIComponent* tile)
{
    auto* device = tile != nullptr ? tile->KgetPhysicalDevice() : nullptr;
    if (device != nullptr && ! ktileDeviceIsOnline (device))
    {
        // The name is copied before the removal, since the failure message needs it afterwards.
        // The tile and device are not used after that call, as a removal notice from the manager
        // deletes the tile.
        const auto name = device->KgetDeviceName();
        if (! KPhysicalDeviceManager::KremoveOfflineDevice (device->KgetDeviceID()))
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kTilesMessageRemoveFailed) + name);
    }
    KannounceSelectionStatus();
}

void KNetworkViewDisplay::KnvDeviceOpenPanelRequestHandler (KPhysicalDevice* device, int x, int y)
{
    // The listeners take a KBaseObject; they get null if the device is not one.
    auto* object = dynamic_cast<KBaseObject*> (device);
    kcallDisplayListeners ([=] (KNetworkViewDisplayListener& l) { l.KopenDeviceViewRequest (object, x, y); });
}

void KNetworkViewDisplay::KnvDeviceOpenIOPanelRequestHandler (KPhysicalDevice* device, int x, int y)
{
    auto* object = dynamic_cast<KBaseObject*> (device);
    kcallDisplayListeners ([=] (KNetworkViewDisplayListener& l) { l.KopenControlPanelRequest (object, x, y); });
}

void KNetworkViewDisplay::KnvDeviceIdentifyRequestHandler (KPhysicalDevice* device)
{
    // At most one device flashes its front panel at a time.
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (KgetChild (i));
        auto* other = tile != nullptr ? dynamic_cast<KCalvoriaPhysicalDevice*> (tile->KgetPhysicalDevice()) : nullptr;
        if (other == nullptr || ! ktileDeviceIsOnline (other))
            continue;
        // The tile's overlay tells whether its device is flashing, so only changes are sent. If A
        // flashes and B is to be identified, A is told to stop and B to start; asking again for B
        // once its overlay shows sends nothing.
        const bool flashing = tile->KisShown (tile->KgetFlashingOverlay());
        if (other == device && ! flashing)
            other->KrequestFrontPanelFlashing (true);
        else if (other != device && flashing)
            other->KrequestFrontPanelFlashing (false);
    }
}

//==============================================================================
void KNetworkViewDisplay::KupdateAllDeviceClocks()
{
    const auto question = KUtility::KgetLocalizedMessageText (kTilesMessageUpdateClock) + "All Devices -> " + KUtility::KgetCurrentTimeText()
                          + KUtility::KgetLocalizedMessageText (kTilesMessageProceed);
    if (! KUtility::KshowOkCancelBox (question))
        return;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (KgetChild (i)))
            tile->KupdateDeviceClock();
}

void KNetworkViewDisplay::KremoveAllOfflineDevices()
{
    if (! KUtility::KshowYesCancelBox (KUtility::KgetLocalizedMessageText (kTilesMessageRemoveOffline)))
        return;

    // Removal changes the children: work on a copy of the devices.
    juce::Array<KPhysicalDevice*> devices;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (KgetChild (i)))
            devices.add (tile->KgetPhysicalDevice());

    for (auto* device : devices)
    {
        // Checked here rather than while collecting, so the state just before each removal counts.
        // A failed removal shows its warning and the loop goes on with the next device.
        if (device == nullptr || ktileDeviceIsOnline (device))
            continue;
        const auto name = device->KgetDeviceName();
        if (! KPhysicalDeviceManager::KremoveOfflineDevice (device->KgetDeviceID()))
            KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kTilesMessageRemoveFailed) + name);
    }
}
