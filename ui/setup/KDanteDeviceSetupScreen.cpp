/*
 * Ties a setup screen to one device model at a time. Binding to another model, releasing and
 * destruction all end in kunbind, the one place that takes both registrations off and clears the
 * pointer, so a second release does nothing. The changed and clicked handlers are empty here and
 * leave the work to the deriving screens.
 */
#include "ui/setup/KDanteDeviceSetupScreen.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"

KDanteDeviceSetupScreen::KDanteDeviceSetupScreen() = default;

juce::String KDanteDeviceSetupScreen::KgetNotSentText()
{
    constexpr int notSentTextRow = 1007;
    return KUtility::KgetLocalizedText (notSentTextRow);
}

void KDanteDeviceSetupScreen::ktellNotSent()
{
    KUtility::KshowInformationBox (KgetNotSentText());
}

KDanteDeviceSetupScreen::~KDanteDeviceSetupScreen()
{
    // Calls kunbind, not the virtual release: a deriving screen's part is already gone here, so it
    // must drop its own registrations in its own destructor.
    kunbind();
}

void KDanteDeviceSetupScreen::KcomponentDestroyed (KComponent* component)
{
    if (model == nullptr || component != static_cast<KComponent*> (model))
        return;

    modelDying = true;
    KreleaseDanteDevice();
    modelDying = false;
}

void KDanteDeviceSetupScreen::KsetDanteDevice (KDanteConnectionDetailDevice* newModel, bool)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    jassert (newModel != nullptr); // unbind with KreleaseDanteDevice
    if (newModel == nullptr)
        return;

    // Unbinding first also covers binding the same model again, which starts afresh.
    kunbind();
    model = newModel;
    model->KaddComponentDestroyedListener (this);
    model->addChangeListener (this);
}

void KDanteDeviceSetupScreen::KreleaseDanteDevice()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    kunbind();
}

void KDanteDeviceSetupScreen::changeListenerCallback (juce::ChangeBroadcaster*) {}

void KDanteDeviceSetupScreen::buttonClicked (juce::Button*) {}

void KDanteDeviceSetupScreen::kunbind()
{
    if (model == nullptr)
        return;

    model->removeChangeListener (this);
    model->KremoveComponentDestroyedListener (this);
    model = nullptr;
}
