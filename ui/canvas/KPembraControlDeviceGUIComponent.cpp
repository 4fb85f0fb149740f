/*
 * Builds the context menus of control processors and wall controllers, carries out the chosen
 * entries, and handles the wall controller's logo. Filling a processor's menu stores the DSP
 * devices it lists in associatedDSPDevices, and the action handler finds the chosen one by its
 * index there, so the menu has to be filled before an association is performed. A logo travels
 * from a picture file through KconvertLogoImage into a bitmap of one bit per pixel, which the
 * model keeps and paint draws.
 */
#include "ui/canvas/KPembraControlDeviceGUIComponent.h"

#include "devices/KBrastelDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KOutsideImage.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectPropertyList.h"
#include "project/KBaseContainer.h"

namespace
{
    constexpr int controlTextMapPhysical = 246;
    constexpr int controlTextNoDevice = 255;
    constexpr int controlTextPhysicalDevices = 827;
    constexpr int controlTextAssociate = 828;

    constexpr int controlMessageSaveTitle = 135;
    constexpr int controlMessageSaveFailed = 136;
    constexpr int controlMessageSaved = 137;
    constexpr int controlMessageImageNotFound = 80;
    constexpr int controlMessageImageTooBig = 81;
    constexpr int controlMessageImageTooLarge = 476;

    /** Name, model and MAC of a discovered control device, as both views list it. */
    juce::String modelEntryText (KPhysicalDevice& device, const juce::String& mac, bool offline)
    {
        // A device without an ID record is still listed, with empty parentheses where the model
        // would be: "Name () <MAC>".
        auto* record = device.KgetDeviceIDRecord();
        const auto model = record != nullptr ? record->KgetModelName() : juce::String();
        return device.KgetDeviceName() + " (" + model + ") <" + mac + ">" + (offline ? " [OFF]" : "");
    }
}

juce::String KPembraControlDeviceGUIComponent::kgetMappingEntryText (KPhysicalDevice& device, bool offline,
                                                                     const KMappingOptions&, bool& cardMatch)
{
    // The entry reports a card match without comparing cards, as these views tell devices apart by
    // name, model and MAC.
    cardMatch = true;
    return modelEntryText (device, kgetMACText (device), offline);
}

juce::String KBrastelDeviceGUIComponent::kgetMappingEntryText (KPhysicalDevice& device, bool offline,
                                                               const KMappingOptions&, bool& cardMatch)
{
    cardMatch = true;
    return modelEntryText (device, kgetMACText (device), offline);
}

namespace
{
    /** The models whose discovered devices the two views offer: the series the device's
        definition lists, else its own model; ticking compares the stored ID alone. */
    KDeviceGUIComponent::KMappingOptions controlMappingOptions (KBaseDevice* device)
    {
        KDeviceGUIComponent::KMappingOptions options;
        // The series list wins over the device's own model when it has entries. A null device
        // leaves the list of models empty.
        if (auto* pembra = dynamic_cast<KPembraBaseDevice*> (device); pembra != nullptr && ! pembra->KgetSeriesModelList().isEmpty())
            options.modelNames = pembra->KgetSeriesModelList();
        else if (device != nullptr)
            options.modelNames.add (device->KgetModelName());
        options.compareStoredIDOnly = true;
        return options;
    }
}

// --- control processors ---

KDeviceGUIComponent::KMappingOptions KPembraControlDeviceGUIComponent::kmappingOptions()
{
    return controlMappingOptions (kgetProjectDevice());
}

bool KPembraControlDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    auto* device = kgetProjectDevice();
    // In display mode 1, or without a project device, neither mapping, association nor export is
    // offered.
    if (displayMode == 1 || device == nullptr)
        return KDeviceGUIComponent::KfillPopupMenu (menu);

    if (device->KhasConfigurationMap())
    {
        juce::PopupMenu mapping;
        // The submenu goes into a scratch menu because its final place is not known yet: it
        // depends on whether DSP devices exist too. The ID list is read after the call, which the
        // order of && guarantees.
        const bool found = kaddMappingSubmenu (mapping, kmappingOptions()) && ! listedDeviceIDs.isEmpty();
        // The base added the submenu as the only entry of the scratch menu: take it out.
        juce::PopupMenu physical;
        for (juce::PopupMenu::MenuItemIterator it (mapping); it.next();)
            if (it.getItem().subMenu != nullptr)
                physical = *it.getItem().subMenu;

        // The list is rebuilt at each filling, so its indices match the entries about to be shown.
        // Without a project container it stays empty and no association is offered.
        associatedDSPDevices.clearQuick();
        if (auto* project = dynamic_cast<KBaseContainer*> (dataModel->KgetProjectContainer()))
            for (int i = 0; i < project->KgetNumChildren(); ++i)
                if (auto* dsp = dynamic_cast<KPembraDSPDevice*> (project->KgetChild (i)))
                    associatedDSPDevices.add (dsp);

        juce::PopupMenu dspMenu;
        for (int i = 0; i < associatedDSPDevices.size(); ++i)
        {
            auto* dsp = dynamic_cast<KPembraDSPDevice*> (associatedDSPDevices.getUnchecked (i));
            // The entry's ID carries the list index: the third DSP device gets
            // kPopupAssociateFirst + 2, and KperformPopupAction subtracts the base again to reach
            // index 2. The tick shows that this device already controls the DSP device.
            dspMenu.addItem (kPopupAssociateFirst + i, dsp->KgetName() + " (" + dsp->KgetModelName() + ")", true,
                             dsp->KisControlledBy (device));
        }

        const bool withDSP = ! associatedDSPDevices.isEmpty();
        // With both kinds of entry, each gets its own submenu under the mapping title. With one
        // kind, its submenu is attached directly, saving a level. With neither, the mapping title
        // holds a single disabled entry.
        if (found && withDSP)
        {
            juce::PopupMenu both;
            both.addSubMenu (KUtility::KgetLocalizedText (controlTextPhysicalDevices), physical, true);
            both.addSubMenu (KUtility::KgetLocalizedText (controlTextAssociate), dspMenu, true);
            menu.addSubMenu (KUtility::KgetLocalizedText (controlTextMapPhysical), both, true);
        }
        else if (found)
        {
            menu.addSubMenu (KUtility::KgetLocalizedText (controlTextMapPhysical), physical, true);
        }
        else if (withDSP)
        {
            menu.addSubMenu (KUtility::KgetLocalizedText (controlTextAssociate), dspMenu, true);
        }
        else
        {
            juce::PopupMenu none;
            none.addItem (kPopupNoDevice, KUtility::KgetLocalizedText (controlTextNoDevice), false);
            menu.addSubMenu (KUtility::KgetLocalizedText (controlTextMapPhysical), none, true);
        }
        menu.addSeparator();
    }

    if (KUtility::KgetSystemSettings().superUser)
    {
        menu.addItem (kPopupExportUniversalPanel, "Export Universal Control Panel");
        menu.addSeparator();
    }
    return KDeviceGUIComponent::KfillPopupMenu (menu);
}

void KPembraControlDeviceGUIComponent::KperformPopupAction (int actionID)
{
    const juce::String unable ("KPembraControlDeviceGUIComponent->KperformPopupAction Unable to map device : ");
    // The mapping range ends two below kPopupAssociateFirst. The ID directly below
    // kPopupAssociateFirst belongs to neither range and goes on to the later tests.
    if (actionID >= kPopupMapFirst && actionID < kPopupAssociateFirst - 1)
        kperformMapping (actionID, kmappingOptions(), unable);
    else if (actionID > kPopupAssociateFirst - 1)
    {
        const int index = actionID - kPopupAssociateFirst;
        // The index is checked against the current list and the entry against null, so a choice
        // that no longer matches a device is logged and changes nothing.
        if (juce::isPositiveAndBelow (index, associatedDSPDevices.size()) && associatedDSPDevices[index] != nullptr)
            ktoggleAssociation (index);
        else
            KUtility::KwriteLogText (K_LOG_DEBUG, unable + juce::String (actionID));
    }
    else if (actionID == kPopupExportUniversalPanel)
        kexportUniversalPanel();
    else if (actionID == kPopupNoDevice)
        KUtility::KwriteLogText (K_LOG_DEBUG, "KPembraControlDeviceGUIComponent->KperformPopupAction ID pressed : " + juce::String (actionID));
    else
        KDeviceGUIComponent::KperformPopupAction (actionID);
}

void KPembraControlDeviceGUIComponent::ktoggleAssociation (int index)
{
    auto* device = kgetProjectDevice();
    auto* dsp = dynamic_cast<KPembraDSPDevice*> (associatedDSPDevices[index]);
    if (device == nullptr || dsp == nullptr)
        return;

    // The same entry works both ways: a DSP device already controlled by this device is released,
    // any other gets this device's component ID added to its tapview list.
    if (dsp->KisControlledBy (device))
    {
        dsp->KremoveControlDevice (device);
    }
    else if (auto* control = dynamic_cast<KPembraControlDevice*> (dataModel))
    {
        const auto id = control->KgetComponentID();
        auto ids = dsp->KgetTapviewIDList();
        // An ID already in the list is not added twice; in that case the DSP device is left as it
        // is, without a notification or a modified mark.
        if (! ids.contains (id))
        {
            ids.add (id);
            // The changed copy is stored first, so that resolving the devices and notifying
            // listeners both happen with the new ID in place.
            dsp->KsetTapviewIDList (ids);
            dsp->KresolveTapviewDevices();
            dsp->KsendChangeNotification();
            dsp->KsetModified (true);
        }
    }
    repaint();
}

void KPembraControlDeviceGUIComponent::kexportUniversalPanel()
{
    auto* control = dynamic_cast<KPembraControlDevice*> (dataModel);
    if (control == nullptr)
        return;

    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (controlMessageSaveTitle), "*.xml");
    // An empty file result ends the export without a message.
    if (file == juce::File())
        return;

    // The record is created before the export starts, so that it spans the attempt it is later
    // asked to explain.
    const KSaveFailureRecord record;
    if (control->KexportUniversalControlDesign (file))
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (controlMessageSaved));
    else
        KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (controlMessageSaveFailed)));
}

// --- wall controllers ---

KDeviceGUIComponent::KMappingOptions KBrastelDeviceGUIComponent::kmappingOptions()
{
    return controlMappingOptions (kgetProjectDevice());
}

bool KBrastelDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    kaddMappingSubmenu (menu, kmappingOptions());
    return KDeviceGUIComponent::KfillPopupMenu (menu);
}

void KBrastelDeviceGUIComponent::KperformPopupAction (int actionID)
{
    // Unlike the control processor's menu, this one has no association range, so any ID above
    // kPopupNoDevice is a mapping choice.
    if (actionID > kPopupNoDevice)
        kperformMapping (actionID, kmappingOptions(), "KBrastelDeviceGUIComponent->KperformPopupAction Unable to map device : ");
    else if (actionID == kPopupNoDevice)
        KUtility::KwriteLogText (K_LOG_DEBUG, "KBrastelDeviceGUIComponent->KperformPopupAction ID pressed : " + juce::String (actionID));
    else
        KDeviceGUIComponent::KperformPopupAction (actionID);
}

bool KBrastelDeviceGUIComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KDeviceGUIComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;
    // The second argument is false only when both flags are set; one of them alone is not enough.
    if (auto* wall = dynamic_cast<KBrastelDevice*> (dataModel))
        list.KsetProperty (kLogoProperty, ! (editFlag && editableFlag), wall->KgetLogo());
    return true;
}

bool KBrastelDeviceGUIComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The base is asked first, and the logo is considered only when the base did not take the
    // property.
    if (KDeviceGUIComponent::KsetPropertyData (propertyNumber, value))
        return true;
    auto* wall = dynamic_cast<KBrastelDevice*> (dataModel);
    if (wall == nullptr || propertyNumber != kLogoProperty)
        return false;

    const auto name = value.toString();
    // An empty name removes a stored logo, picture data and name together. When no logo name is
    // stored, an empty name goes to the converter instead, which refuses it with the not-found
    // text.
    if (name.isEmpty() && wall->KgetLogo().isNotEmpty())
    {
        wall->KsetLogoData ({});
        wall->KsetLogo (name);
    }
    else
    {
        juce::MemoryBlock bitmap;
        juce::String error;
        // Conversion goes into a local block before the model is touched, so a refused picture
        // leaves the previous logo and its name in place.
        if (! KconvertLogoImage (name, bitmap, error))
        {
            KUtility::KshowWarningOkCancelBox (error);
            return false;
        }
        wall->KsetLogoData (bitmap);
        wall->KsetLogo (name);
    }
    repaint();
    return true;
}

// Checks run from cheap to costly: path, file size, decoding, then picture size. The bitmap is
// written on success alone and the error text on failure alone, so the caller reads whichever the
// result points to.
bool KBrastelDeviceGUIComponent::KconvertLogoImage (const juce::String& fileName, juce::MemoryBlock& bitmap, juce::String& errorText)
{
    // A relative path becomes an empty File, whose empty name fails the next test, so it is not
    // resolved against the working directory.
    const juce::File file (juce::File::isAbsolutePath (fileName) ? juce::File (fileName) : juce::File());
    if (fileName.isEmpty() || file.getFileName().isEmpty() || ! file.existsAsFile())
    {
        errorText = KUtility::KgetLocalizedMessageText (controlMessageImageNotFound) + fileName;
        return false;
    }
    // The size is tested before decoding, so an oversized file is not read as a picture. A file of
    // exactly the limit passes.
    if (file.getSize() > kLogoFileLimit)
    {
        errorText = KUtility::KgetLocalizedMessageText (controlMessageImageTooBig) + juce::String (file.getSize());
        return false;
    }

    const auto image = KUtility::KdecodeOutsideImageFile (file);
    if (! image.isValid())
    {
        // An unreadable picture is no picture the device can show.
        errorText = KUtility::KgetLocalizedMessageText (controlMessageImageNotFound) + fileName;
        return false;
    }
    // Pictures are not scaled down: one side over kLogoSide is enough for a refusal, while an
    // exact fit passes.
    if (image.getWidth() > kLogoSide || image.getHeight() > kLogoSide)
    {
        errorText = KUtility::KgetLocalizedMessageText (controlMessageImageTooLarge) + juce::String (image.getWidth()) + " X "
                  + juce::String (image.getHeight());
        return false;
    }

    // Smaller pictures are centred, with integer division putting an odd pixel on the right or
    // bottom. A picture 5 pixels narrower than the square gets 2 empty columns on the left and 3
    // on the right.
    const int offsetX = (kLogoSide - image.getWidth()) / 2;
    const int offsetY = (kLogoSide - image.getHeight()) / 2;
    // The block starts zeroed, so the margin around a smaller picture stays clear without being
    // written.
    juce::MemoryBlock bits ((size_t) kLogoBytes, true);
    auto* bytes = static_cast<juce::uint8*> (bits.getData());
    for (int row = 0; row < kLogoSide; ++row)
        for (int column = 0; column < kLogoSide; ++column)
        {
            // Square coordinates are shifted into picture coordinates; in the margin they fall
            // below zero or past the picture's edge and are skipped. Pixels darker than half
            // brightness set their bit, leftmost pixel in the highest bit: column 10 lands in byte
            // 1 of its row with mask 0x80 >> 2, which is 0x20.
            const int x = column - offsetX, y = row - offsetY;
            if (juce::isPositiveAndBelow (x, image.getWidth()) && juce::isPositiveAndBelow (y, image.getHeight())
                && image.getPixelAt (x, y).getBrightness() < 0.5f)
                bytes[row * kLogoRowBytes + column / 8] |= (juce::uint8) (0x80 >> (column % 8));
        }
    bitmap = std::move (bits);
    return true;
}

bool KBrastelDeviceGUIComponent::KisLogoBitSet (const juce::MemoryBlock& bitmap, int column, int row)
{
    // Data of any other size, and positions outside the square, read as clear, so the byte access
    // below stays inside the block.
    if (bitmap.getSize() != (size_t) kLogoBytes || ! juce::isPositiveAndBelow (column, kLogoSide)
        || ! juce::isPositiveAndBelow (row, kLogoSide))
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (bitmap.getData());
    return (bytes[row * kLogoRowBytes + column / 8] & (0x80 >> (column % 8))) != 0;
}

juce::Rectangle<int> KBrastelDeviceGUIComponent::KgetLogoArea (int viewWidth, int viewHeight)
{
    // Small views keep fixed margins of 15 at the sides and 18 above and below; larger ones get
    // the full square, centred horizontally but still 18 from the top. A view of 100 by 100 gives
    // x 15, width 70 and height 64.
    const int x = viewWidth <= 142 ? 15 : (viewWidth - kLogoSide) / 2;
    const int width = viewWidth <= 142 ? viewWidth - 30 : kLogoSide;
    const int height = viewHeight <= 148 ? viewHeight - 36 : kLogoSide;
    return { x, 18, width, height };
}

void KBrastelDeviceGUIComponent::paint (juce::Graphics& g)
{
    KDeviceGUIComponent::paint (g);
    auto* wall = dynamic_cast<KBrastelDevice*> (dataModel);
    if (wall == nullptr || wall->KgetLogoData().isEmpty())
        return;

    const auto area = KgetLogoArea (getWidth(), getHeight());
    // The area is filled first so that what the base painted there does not show between the
    // logo's dark pixels.
    g.setColour (backgroundColour);
    g.fillRect (area);
    g.setColour (juce::Colour (0xFF000000));
    const auto& bitmap = wall->KgetLogoData();
    // The logo is cropped to the area, not scaled. In a 100 by 100 view, 15 + column must stay
    // below 85 and 18 + row below 82, so columns 0 to 69 and rows 0 to 63 are drawn.
    for (int row = 0; row < kLogoSide; ++row)
        for (int column = 0; column < kLogoSide; ++column)
            if (area.getX() + column < getWidth() - area.getX() && 18 + row < getHeight() - 18
                && KisLogoBitSet (bitmap, column, row))
                g.fillRect (area.getX() + column, 18 + row, 1, 1);
}
