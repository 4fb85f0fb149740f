#pragma once

#include "ui/setup/KDeviceSetupScreen.h"

/** The "General" tab of the adapter setup: the adapter's name and its identity (MAC address,
    model, firmware version). The adapter's configuration carries no name, so the name row is
    read-only and offers no rename. Message thread. */
class KVarlinkDeviceSetupGeneralScreen : public KDeviceSetupScreen
{
public:
    KVarlinkDeviceSetupGeneralScreen();
    ~KVarlinkDeviceSetupGeneralScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    bool KisNameSectionShown() const noexcept { return nameSectionShown; }
    juce::TextEditor& KgetNameEditor() noexcept { return nameEditor; }

    /** The identity values shown: MAC address, model and firmware version; empty unbound. */
    juce::StringArray KgetIdentityTexts() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool nameSectionShown = false;
    bool identitySectionShown = false;
    int nameTop = 10;
    int identityTop = 10;
    juce::TextEditor nameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkDeviceSetupGeneralScreen)
};
