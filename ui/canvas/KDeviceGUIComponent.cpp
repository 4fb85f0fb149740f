/*
 * Draws a project device as a card with its physical mapping written along the bottom edge, and
 * lets a popup submenu change that mapping. Mapping state is read from the model at each paint, so
 * nothing about it is cached here except the extra height, which is refreshed when the model is
 * re-read. The submenu and its action share the listed device IDs by index: kaddMappingSubmenu()
 * fills them, and kperformMapping() must run before they are filled again.
 */
#include "ui/canvas/KDeviceGUIComponent.h"

#include "devices/KBaseDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KResources.h"

namespace
{
    constexpr int kLineHeight = 15;
    // Smaller than the line height, so two mapping lines overlap by 5 pixels of their boxes and
    // the second costs only 10 pixels of card height.
    constexpr int kLineStep = 10;
}

KDeviceGUIComponent::KDeviceGUIComponent (KComponent* model) : KGUICardConnectivityComponent (model)
{
    KclearCardSlotViews();
    baseMinimumWidth = minimumWidth = 100;
    baseMinimumHeight = minimumHeight = 70;
    maximumWidth = 300;
    maximumHeight = 800;
}

KDeviceGUIComponent::~KDeviceGUIComponent() = default;

KBaseDevice* KDeviceGUIComponent::kgetProjectDevice() const
{
    // Gives null for a null model as well as for one of another type, so callers need a single
    // check.
    return dynamic_cast<KBaseDevice*> (dataModel);
}

// Starts from componentExtraHeight rather than adding to extraHeight, because it runs at
// initialisation and again at each re-read; adding would make the card grow every time. With a
// component extra of 0, a device with both maps gets 10, and one with a single map gets 0. Without
// a project device extraHeight keeps its value.
void KDeviceGUIComponent::kupdateMappingExtraHeight()
{
    auto* device = kgetProjectDevice();
    if (device == nullptr)
        return;

    extraHeight = componentExtraHeight;
    if (device->KhasConfigurationMap() && device->KhasControlMap())
        extraHeight += kLineStep;
}

void KDeviceGUIComponent::KobjectInitialize()
{
    kupdateMappingExtraHeight();
    KGUICardConnectivityComponent::KobjectInitialize();
    ksetLabelColour (juce::Colour (0xFF000000));

    if (auto* device = kgetProjectDevice(); device != nullptr && KgetUseIcon())
    {
        const auto name = device->KgetDeviceImageName();
        int size = 0;
        if (const char* data = KUtility::KgetNamedResource (name.toRawUTF8(), size); data != nullptr && size > 0)
        {
            const auto image = KUtility::KdecodeOutsideImage (data, (size_t) size);
            // A missing resource or an image that fails to decode leaves the icon untouched.
            if (image.isValid())
                KsetIcon (image);
        }
    }

    borderColour = juce::Colour (0xFF000000);
    KsetBackgroundColour (juce::Colour (0xFFC0C0C0), false, gradientColour);
    showMapping = true;
}

void KDeviceGUIComponent::KobtainDataFromModel()
{
    kupdateMappingExtraHeight();
    KGUICardConnectivityComponent::KobtainDataFromModel();
}

void KDeviceGUIComponent::KsetShowMapping (bool show)
{
    if (show != showMapping)
    {
        showMapping = show;
        repaint();
    }
}

bool KDeviceGUIComponent::KisBodyGreyed()
{
    auto* device = kgetProjectDevice();
    // A device without a configuration map is never greyed, since it has no identity mapping to
    // lack.
    return device != nullptr && ! dragging && showMapping && device->KhasConfigurationMap() && ! device->KisMapped();
}

std::vector<KDeviceGUIComponent::KMappingLine> KDeviceGUIComponent::KgetMappingLines()
{
    std::vector<KMappingLine> lines;
    auto* device = kgetProjectDevice();
    if (device == nullptr || dragging)
        return lines;

    const bool mapped = showMapping && device->KisMapped();
    // Lines are placed upwards from the bottom edge. In a card 100 high, Mac sits at 85 and
    // Control IP at 75; without a configuration map, Control IP takes 85 itself.
    int top = getHeight() - kLineHeight;

    if (device->KhasConfigurationMap())
    {
        juce::String mac;
        // The dereference relies on KisMapped() being true only while a mapped physical device
        // exists.
        if (mapped)
            mac = kgetMACText (*device->KgetMappedPhysicalDevice());
        lines.push_back ({ "Mac : " + (mapped ? mac : juce::String ("Not Mapped")),
                           juce::Colour (mapped ? kMappedText : kUnmappedText), top });
        top -= kLineStep;
    }

    if (device->KhasControlMap())
    {
        const bool hasIP = device->KhasMappedControlIP();
        lines.push_back ({ "Control IP : " + (hasIP ? device->KgetMappedControlIP() : juce::String ("Not Defined")),
                           juce::Colour (hasIP ? kMappedText : kUnmappedText), top });
    }

    return lines;
}

void KDeviceGUIComponent::paint (juce::Graphics& g)
{
    if (KisBodyGreyed())
    {
        // Greyed for this paint only: the model's colour stays what the engineer chose.
        const auto kept = backgroundColour;
        // The base paint reads the member, so the grey has to be swapped in before the call and
        // the kept colour put back after it.
        backgroundColour = juce::Colour (kGreyedBody).withAlpha (kGreyedBodyAlpha);
        KGUICardConnectivityComponent::paint (g);
        backgroundColour = kept;
    }
    else
    {
        KGUICardConnectivityComponent::paint (g);
    }

    // Fetched after the base paint so that the text lies on top of the body.
    const auto lines = KgetMappingLines();
    if (lines.empty())
        return;

    g.setOpacity (1.0f);
    g.setFont (11.0f);
    for (const auto& line : lines)
    {
        g.setColour (line.colour);
        g.drawText (line.text, juce::Rectangle<int> (0, line.top, getWidth(), kLineHeight), juce::Justification::centred, true);
    }
}

bool KDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    if (displayMode == 1 || ! editable)
        return true;

    // A leading separator is dropped by the menu when nothing comes before it.
    KaddSharedEditItems (menu);
    return true;
}

void KDeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (! KperformSharedPopupAction (actionID))
        KGUICardConnectivityComponent::KperformPopupAction (actionID);
}

juce::String KDeviceGUIComponent::kgetMACText (const KPhysicalDevice& device)
{
    auto* record = device.KgetDeviceIDRecord();
    return record != nullptr ? KUtility::KconvertMACBytesToText (record->KgetMAC().data()) : juce::String();
}

bool KDeviceGUIComponent::kisMappedTo (KBaseDevice& device, juce::int64 id, bool compareStoredIDOnly)
{
    // A stored ID of 0 means unmapped here, so an ID of 0 never matches in the stored-only
    // comparison.
    const bool mapped = compareStoredIDOnly ? device.KgetMappedDeviceID() != 0 : device.KisMapped();
    return mapped && (juce::int64) device.KgetMappedDeviceID() == id;
}

juce::String KDeviceGUIComponent::kgetMappingEntryText (KPhysicalDevice& device, bool offline, const KMappingOptions& options,
                                                        bool& cardMatch)
{
    cardMatch = true;
    const auto text = device.KgetDeviceName() + " <" + kgetMACText (device) + ">";
    if (! offline)
        return text;
    return options.offlineMarkFirst ? "[OFF] " + text : text + " [OFF]";
}

// A refusal returns before the arrays are cleared, so they still hold the previous list. Otherwise
// both are emptied first, because the entries and flags are appended to them.
bool KDeviceGUIComponent::kaddMappingSubmenu (juce::PopupMenu& menu, const KMappingOptions& options)
{
    auto* device = kgetProjectDevice();
    if (device == nullptr || ! device->KhasConfigurationMap() || displayMode == 1)
        return false;

    listedDeviceIDs.clearQuick();
    cardMatchFlags.clearQuick();

    auto* manager = KPhysicalDeviceManager::KgetInstance();
    bool found = false;
    // The call stands before "|| found" on purpose: the other way round, the first model with
    // devices would short-circuit the rest out of the list.
    for (const auto& modelName : options.modelNames)
        found = manager->KgetDeviceIDsOfModel (modelName, listedDeviceIDs) || found;

    menu.addSubMenu (KUtility::KgetLocalizedText (246), kbuildMappingEntries (*device, found, options), true);
    menu.addSeparator();
    return true;
}

// Only appends card-match flags, so the caller must have emptied them. Item IDs follow the
// position in the listed IDs, not in the menu.
juce::PopupMenu KDeviceGUIComponent::kbuildMappingEntries (KBaseDevice& device, bool found, const KMappingOptions& options)
{
    auto* manager = KPhysicalDeviceManager::KgetInstance();
    juce::PopupMenu submenu;
    if (! found || listedDeviceIDs.isEmpty())
    {
        submenu.addItem (kPopupNoDevice, KUtility::KgetLocalizedText (255), false);
    }
    else
    {
        for (int j = 0; j < listedDeviceIDs.size(); ++j)
        {
            const auto id = listedDeviceIDs.getUnchecked (j);
            auto* discovered = manager->KgetPhysicalDevice ((juce::uint64) id);
            if (discovered == nullptr)
            {
                // A vanished device gets no entry but still takes a flag, which keeps flags and
                // IDs at equal indexes. If the second of three is gone, the items are 1000001 and
                // 1000003 and the flags have three elements.
                if (options.keepCardFlags)
                    cardMatchFlags.add (false);
                continue;
            }

            bool cardMatch = true;
            const auto text = kgetMappingEntryText (*discovered, ! discovered->KisDeviceOnline(), options, cardMatch);
            if (options.keepCardFlags)
                cardMatchFlags.add (cardMatch);
            submenu.addItem (kPopupMapFirst + j, text, true, kisMappedTo (device, id, options.compareStoredIDOnly));
        }
    }

    return submenu;
}

// Choosing the ticked entry unmaps and choosing another maps to it, so the test must be the one
// that set the tick, with the same options. Item 1000003 gives k = 2, the third listed ID.
bool KDeviceGUIComponent::kperformMapping (int itemID, const KMappingOptions& options, const juce::String& unableLogLine)
{
    auto* device = kgetProjectDevice();
    if (device == nullptr)
        return false;

    const int k = itemID - kPopupMapFirst;
    // Also rejects negative indexes, which come from items below kPopupMapFirst.
    const bool inRange = juce::isPositiveAndBelow (k, listedDeviceIDs.size())
                      && (! options.keepCardFlags || juce::isPositiveAndBelow (k, cardMatchFlags.size()));
    if (! inRange)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, unableLogLine + juce::String (itemID));
        return false;
    }

    const auto id = listedDeviceIDs.getUnchecked (k);
    if (kisMappedTo (*device, id, options.compareStoredIDOnly))
        device->KunmapPhysicalDevice();
    else
        device->KmapPhysicalDevice ((juce::uint64) id); // a device gone since the menu leaves it unmapped

    repaint();
    return true;
}
