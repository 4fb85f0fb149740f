/*
 * Shows and hides a column of configuration buttons on a processor's view to match the options its
 * device reports. Each refresh reads the options into show flags, adds or removes the matching
 * child buttons, and lays the view out again only when a flag changed. Clicks and popup choices
 * change nothing themselves; they send listeners a configuration request naming the object
 * concerned and a kind. The Tapview button first shows a menu of associated control devices, and
 * the chosen number is then turned back into a position in the device's list.
 */
#include "ui/canvas/KPembraDSPDeviceGUIComponent.h"

#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"

namespace
{
    // Used both for the extra height in kreadShowFlags and for the stacking step in resized, so a
    // shown button takes up as much height as was added for it.
    constexpr int buttonHeight = 20;
    constexpr int buttonWidth = 90;
    constexpr juce::uint32 buttonColour = 0xFFBFC6CD;
    constexpr int textTapviewEntry = 826;

    // One row per button, in the same order as the button arrays in kapplyShowFlags and
    // KobjectInitialize. KfillPopupMenu also picks rows 0 to 2 by index, so reordering the table
    // means changing all of these together.
    struct ButtonTexts
    {
        int text, tooltip;
    };
    // Web interface, scheduler, controller, CAN bus, Tapview; the Tapview button shares the
    // controller's tooltip.
    constexpr ButtonTexts buttonTexts[] = { { 718, 34 }, { 719, 35 }, { 720, 36 }, { 867, 206 }, { 825, 36 } };
}

KPembraDSPDeviceGUIComponent::KPembraDSPDeviceGUIComponent (KComponent* model) : KPembraDeviceGUIComponent (model) {}

KPembraDSPDeviceGUIComponent::~KPembraDSPDeviceGUIComponent() = default;

KPembraDSPDevice* KPembraDSPDeviceGUIComponent::kgetProcessor() const
{
    // Null when the view has no model or one of another type, so callers test the result before
    // using it.
    return dynamic_cast<KPembraDSPDevice*> (dataModel);
}

// Without a device all five flags become false and the extra height 0.
bool KPembraDSPDeviceGUIComponent::kreadShowFlags()
{
    auto* device = kgetProcessor();
    const bool web = device != nullptr && device->KisWebOption();
    const bool scheduler = device != nullptr && device->KisScheduleOption();
    const bool controller = device != nullptr && device->KisControllerOption();
    const bool can = device != nullptr && device->KhasCANOption();
    const bool tapview = device != nullptr && device->KhasControlDevices();
    // The comparison has to come before the assignments below, which overwrite the old flags.
    const bool changed = web != showWeb || scheduler != showScheduler || controller != showController || can != showCAN
                      || tapview != showTapview;
    showWeb = web;
    showScheduler = scheduler;
    showController = controller;
    showCAN = can;
    showTapview = tapview;
    // Each true flag counts as 1, so web, scheduler and CAN together give 20 * 3 = 60.
    componentExtraHeight = buttonHeight * ((int) web + (int) scheduler + (int) controller + (int) can + (int) tapview);
    return changed;
}

// Can be repeated with unchanged flags: JUCE ignores the removal of a component that is not a
// child. The two arrays must stay in the same order, since one index serves both.
void KPembraDSPDeviceGUIComponent::kapplyShowFlags()
{
    juce::TextButton* buttons[] = { &webButton, &schedulerButton, &controllerButton, &canButton, &tapviewButton };
    const bool shown[] = { showWeb, showScheduler, showController, showCAN, showTapview };
    for (size_t i = 0; i < std::size (buttons); ++i)
    {
        if (shown[i])
            addAndMakeVisible (*buttons[i]);
        else
            removeChildComponent (buttons[i]);
    }
}

void KPembraDSPDeviceGUIComponent::KobjectInitialize()
{
    if (kgetProcessor() != nullptr)
    {
        kreadShowFlags();
        juce::TextButton* buttons[] = { &webButton, &schedulerButton, &controllerButton, &canButton, &tapviewButton };
        for (size_t i = 0; i < std::size (buttons); ++i)
        {
            auto& button = *buttons[i];
            // Removing first leaves a single registration per button when initialisation runs
            // again.
            button.removeListener (this);
            button.addListener (this);
            button.setButtonText (KUtility::KgetLocalizedText (buttonTexts[i].text));
            button.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
            button.setTooltip (KUtility::KgetLocalizedShortText (buttonTexts[i].tooltip));
        }
        kapplyShowFlags();
    }
    KPembraDeviceGUIComponent::KobjectInitialize();
}

// With no processor behind the view the flags are not read again and the buttons stay as they
// were.
void KPembraDSPDeviceGUIComponent::KobtainDataFromModel()
{
    const bool changed = kgetProcessor() != nullptr && kreadShowFlags();
    if (changed)
        kapplyShowFlags();
    KPembraDeviceGUIComponent::KobtainDataFromModel();
    // Adding or removing a child does not make JUCE call the parent's resized, so new buttons
    // would otherwise have no bounds yet.
    if (changed)
        resized();
}

void KPembraDSPDeviceGUIComponent::resized()
{
    KPembraDeviceGUIComponent::resized();

    const int x = (getWidth() - buttonWidth) / 2;
    // Starts 12 above the bottom edge and moves up. In a view 200 high, y starts at 188; with
    // controller and web shown, the controller button lands at 168 and the web button at 148,
    // because hidden buttons leave no gap.
    int y = getHeight() - 12;
    // The controller button lowest, the Tapview button on top.
    const std::pair<juce::TextButton*, bool> order[] = { { &controllerButton, showController }, { &schedulerButton, showScheduler },
                                                         { &canButton, showCAN }, { &webButton, showWeb },
                                                         { &tapviewButton, showTapview } };
    for (const auto& [button, shown] : order)
    {
        if (! shown)
            continue;
        y -= buttonHeight;
        button->setBounds (x, y, buttonWidth, buttonHeight);
    }
}

void KPembraDSPDeviceGUIComponent::krequestConfiguration (KBaseObject* object, int kind)
{
    kcallListeners ([object, kind] (KGUIComponentListener& l) { l.KguiComponentEditProjectConfigurationRequestHandler (object, kind); });
}

// The Tapview menu blocks until the user chooses or dismisses it, and dismissal returns 0, which
// KperformTapviewChoice ignores.
void KPembraDSPDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    if (button == &webButton)
        krequestConfiguration (this, KGUIComponentListener::kWebInterfaceConfiguration);
    else if (button == &schedulerButton)
        krequestConfiguration (this, KGUIComponentListener::kSchedulerConfiguration);
    else if (button == &controllerButton)
        krequestConfiguration (this, KGUIComponentListener::kControllerConfiguration);
    else if (button == &canButton)
        krequestConfiguration (this, KGUIComponentListener::kCANBusConfiguration);
    else if (button == &tapviewButton && showTapview && kgetProcessor() != nullptr)
        KperformTapviewChoice (KgetTapviewMenu().show());
}

juce::PopupMenu KPembraDSPDeviceGUIComponent::KgetTapviewMenu()
{
    juce::PopupMenu menu;
    auto* device = kgetProcessor();
    if (device == nullptr)
        return menu;

    const auto& controls = device->KgetTapviewDevices();
    // Item numbers follow the list position, not the count of entries added, so a skipped entry
    // leaves a gap: if the second of three is not a control device, the items are 1 and 3.
    // Starting at 1 keeps 0 free for a dismissed menu.
    for (int i = 0; i < controls.size(); ++i)
        if (auto* control = dynamic_cast<KPembraControlDevice*> (controls[i]))
            menu.addItem (i + 1, KUtility::KgetLocalizedText (textTapviewEntry) + control->KgetName());
    return menu;
}

// Fetches the device and its lists afresh instead of relying on what the menu was built from. The
// ID list runs parallel to the device list, so the index must fit both: choice 3 gives index 2 and
// needs at least three entries in each.
void KPembraDSPDeviceGUIComponent::KperformTapviewChoice (int choice)
{
    auto* device = kgetProcessor();
    if (device == nullptr || choice < 1)
        return;

    const auto& controls = device->KgetTapviewDevices();
    const auto& ids = device->KgetTapviewIDList();
    const int index = choice - 1;
    if (index >= controls.size() || index >= ids.size())
        return;
    if (auto* control = dynamic_cast<KPembraControlDevice*> (controls[index]))
    {
        const bool listedWithID = ids[index] != kNoComponentID;
        krequestConfiguration (control, listedWithID ? KGUIComponentListener::kTapviewWithIDConfiguration
                                                     : KGUIComponentListener::kTapviewWithoutIDConfiguration);
    }
}

// Asks the device directly rather than using the show flags, so the entries reflect its options at
// the moment the menu opens. The separator appears only when at least one entry precedes the
// family's own, and the result is the family's alone.
bool KPembraDSPDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    if (auto* device = kgetProcessor();
        device != nullptr && (device->KisWebOption() || device->KisScheduleOption() || device->KisControllerOption()))
    {
        if (device->KisWebOption())
            menu.addItem (kPopupWebInterface, KUtility::KgetLocalizedShortText (buttonTexts[0].tooltip));
        if (device->KisScheduleOption())
            menu.addItem (kPopupScheduler, KUtility::KgetLocalizedShortText (buttonTexts[1].tooltip));
        if (device->KisControllerOption())
            menu.addItem (kPopupController, KUtility::KgetLocalizedShortText (buttonTexts[2].tooltip));
        menu.addSeparator();
    }
    return kfillFamilyPopupMenu (menu);
}

void KPembraDSPDeviceGUIComponent::KperformPopupAction (int actionID)
{
    switch (actionID)
    {
        case kPopupWebInterface: return krequestConfiguration (this, KGUIComponentListener::kWebInterfaceConfiguration);
        case kPopupScheduler: return krequestConfiguration (this, KGUIComponentListener::kSchedulerConfiguration);
        case kPopupController: return krequestConfiguration (this, KGUIComponentListener::kControllerConfiguration);
        // Any other ID belongs to the entries that kfillFamilyPopupMenu added.
        default: kperformFamilyPopupAction (actionID);
    }
}

bool KPembraDSPDeviceGUIComponent::KcopyValueToPreset (int presetIndex)
{
    // The device takes a 16-bit index, so callers must pass 0 to 65535; the cast keeps only the
    // low 16 bits.
    if (auto* device = kgetProcessor())
        return device->KsetCurrentValueToPreset ((juce::uint16) presetIndex);
    KUtility::KwriteLogText (K_LOG_DEBUG, "KPembraDSPDeviceGUIComponent::KcopyValueToPreset: Invalid data model");
    return false;
}

bool KPembraDSPDeviceGUIComponent::KremovePreset (int presetIndex)
{
    if (auto* device = kgetProcessor())
        return device->KremovePreset ((juce::uint16) presetIndex);
    KUtility::KwriteLogText (K_LOG_DEBUG, "KPembraDSPDeviceGUIComponent::KremovePreset: Invalid data model");
    return false;
}
