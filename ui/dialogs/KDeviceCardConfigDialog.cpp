#include "ui/dialogs/KDeviceCardConfigDialog.h"

#include "foundation/KLocalizedText.h"
#include "model/KNamedComponent.h"

namespace
{
    constexpr int kCardConfigTextOk = 79;

    std::unique_ptr<KDeviceCardConfigDialog>& cachedCardConfigDialog()
    {
        static std::unique_ptr<KDeviceCardConfigDialog> instance;
        return instance;
    }
}

KDeviceCardConfigDialog::KDeviceCardConfigDialog()
{
    okButton.setButtonText (KUtility::KgetLocalizedText (kCardConfigTextOk));
    okButton.addListener (this);
    addAndMakeVisible (summary);
    addAndMakeVisible (okButton);
    setSize (400, 160);
}

KDeviceCardConfigDialog::~KDeviceCardConfigDialog()
{
    okButton.removeListener (this);
}

KDeviceCardConfigDialog* KDeviceCardConfigDialog::KgetInstance()
{
    auto& instance = cachedCardConfigDialog();
    if (instance == nullptr)
    {
        instance.reset (new KDeviceCardConfigDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KDeviceCardConfigDialog::KreleaseInstance);
    }
    return instance.get();
}

void KDeviceCardConfigDialog::KreleaseInstance()
{
    cachedCardConfigDialog().reset();
}

void KDeviceCardConfigDialog::KactivateDialog (KComponent* newDevice)
{
    device = newDevice;
    auto* named = dynamic_cast<KNamedComponent*> (device);
    summary.setText (named != nullptr ? named->KgetName() : juce::String(), juce::dontSendNotification);
}

void KDeviceCardConfigDialog::resized()
{
    summary.setBounds (10, 10, getWidth() - 20, getHeight() - 60);
    okButton.setBounds (getWidth() / 2 - 40, getHeight() - 40, 80, 26);
}

void KDeviceCardConfigDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KDeviceCardConfigDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (1);
}
