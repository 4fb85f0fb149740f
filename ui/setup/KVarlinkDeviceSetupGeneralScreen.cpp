/*
 * Shows the name and identity of the bound device without letting the user change them.
 * KsetPhysicalDevice fills the name editor and sets the section flags, tops and height that paint
 * and resized work from. The identity values are not stored: paint fetches them through
 * KgetIdentityTexts each time.
 */
#include "ui/setup/KVarlinkDeviceSetupGeneralScreen.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KNetworkAddress.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/setup/KVarlinkSetupSupport.h"

namespace
{
    constexpr int kNameSectionRow = 131;
    constexpr int kNameCaptionRow = 188;
    constexpr int kIdentitySectionRow = 196;
    constexpr int kMACRow = 21;
    constexpr int kModelRow = 23;
    constexpr int kFirmwareRow = 192;
}

KVarlinkDeviceSetupGeneralScreen::KVarlinkDeviceSetupGeneralScreen()
{
    nameEditor.setFont (KSetupScreenLook::KscaledHeight (KSetupScreenLook::kCaptionFontHeight));
    nameEditor.setReadOnly (true);
    addChildComponent (nameEditor);
}

KVarlinkDeviceSetupGeneralScreen::~KVarlinkDeviceSetupGeneralScreen() = default;

void KVarlinkDeviceSetupGeneralScreen::KsetPhysicalDevice (KPhysicalDevice* device)
{
    KDeviceSetupScreen::KsetPhysicalDevice (device);
    // Both flags follow the device, so paint draws either both sections or none.
    nameSectionShown = identitySectionShown = device != nullptr;
    if (device == nullptr)
    {
        nameEditor.setVisible (false);
        identityTop = 10;
        setSize (getWidth(), 125);
        return;
    }

    nameTop = 10;
    nameEditor.setText (device->KgetDeviceName(), juce::sendNotification);
    KSetupScreenLook::KshowFieldState (nameEditor, false);
    nameEditor.setVisible (true);
    // The name section starts at 10 and is 55 high, so a gap of 10 puts the next at 75. That one
    // is 105 high, and another 10 makes the height 190.
    identityTop = 75;
    setSize (getWidth(), 190);
    // setSize lays out only when the size really changes, so a second binding at the same height
    // needs this call.
    resized();
}

void KVarlinkDeviceSetupGeneralScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Painting reads the identity values afresh, so a repaint is enough to show new ones.
    repaint();
}

juce::StringArray KVarlinkDeviceSetupGeneralScreen::KgetIdentityTexts() const
{
    auto* device = KgetPhysicalDevice();
    if (device == nullptr)
        return {};
    const auto* record = device->KgetDeviceIDRecord();
    // Without an ID record only the version is known, from the device itself. The two empty texts
    // keep each value at its place, since paint matches values to captions by index.
    if (record == nullptr)
        return { juce::String(), juce::String(), device->KgetDeviceVersion() };
    return { KUtility::KconvertMACBytesToText (record->KgetMAC().data()), record->KgetModelName(), record->KgetVersion() };
}

void KVarlinkDeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    using namespace KVarlinkSetupSupport;
    KSetupScreenLook::KfillBackground (g, *this);
    const auto text = [] (int row) { return KUtility::KgetLocalizedText (row); };

    if (nameSectionShown)
    {
        KdrawSection (g, *this, nameTop, 55, text (kNameSectionRow));
        KdrawRowCaption (g, nameTop, 20, text (kNameCaptionRow));
    }
    if (identitySectionShown)
    {
        KdrawSection (g, *this, identityTop, 105, text (kIdentitySectionRow));
        const int rows[] = { kMACRow, kModelRow, kFirmwareRow };
        const auto values = KgetIdentityTexts();
        for (int i = 0; i < 3; ++i)
        {
            KdrawRowCaption (g, identityTop, 20 + 25 * i, text (rows[i]));
            // Values sit where the fields of the other rows do, in the caption's look.
            KSetupScreenLook::KdrawCaption (g, values[i], KfieldBounds (*this, identityTop, 20 + 25 * i));
        }
    }
}

void KVarlinkDeviceSetupGeneralScreen::resized()
{
    nameEditor.setBounds (KVarlinkSetupSupport::KfieldBounds (*this, nameTop, 20));
}
