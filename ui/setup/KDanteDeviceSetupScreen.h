#pragma once

#include "model/KComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KDanteConnectionDetailDevice;

/** The base of the screens that show and set the Dante side of one device. A dialog makes
    the screen once and binds it to a device model (a project device mapping the discovered
    device) while its tab shows; while bound, the screen is registered once as change listener
    and once as destroyed listener of that model, and nowhere while unbound. A model that is
    destroyed releases the screen first, so no screen keeps a destroyed model.

    Screens override KsetDanteDevice (call the base first) and, when they hold more
    registrations, KreleaseDanteDevice (release those, then call the base). While the model is
    being destroyed only its component part is alive: kgetLiveDanteDevice is null then, so that
    a release does not reach into the dying model's own lists.

    Message thread only. The model is not owned. */
class KDanteDeviceSetupScreen : public KComponentDestroyedListener,
                                public juce::Component,
                                public juce::ChangeListener,
                                public juce::Button::Listener
{
public:
    KDanteDeviceSetupScreen();

    /** Unbinds as the base release does (a screen going first must not stay registered). */
    ~KDanteDeviceSetupScreen() override;

    /** The bound model is being destroyed: releases the screen. */
    void KcomponentDestroyed (KComponent* component) override;

    /** Binds the screen to the model, moving both registrations off the model bound before.
        The flag is read by the screens that need it. A null model is ignored. */
    virtual void KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh);

    /** Unbinds; nothing when unbound. */
    virtual void KreleaseDanteDevice();

    /** The bound model; null while unbound. */
    KDanteConnectionDetailDevice* KgetDanteDevice() const noexcept { return model; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    /** Shown in place of a screen's success text when the device did not take the request:
        the discovered devices of this program have no way to most Dante settings. In the
        interface language. */
    static juce::String KgetNotSentText();

protected:
    /** Says KgetNotSentText in an information box: once for each user action whose request
        the device did not take, after the screen shows the device's values again. */
    static void ktellNotSent();

    /** The bound model unless it is being destroyed. */
    KDanteConnectionDetailDevice* kgetLiveDanteDevice() const noexcept { return modelDying ? nullptr : model; }

private:
    void kunbind();

    KDanteConnectionDetailDevice* model = nullptr;
    bool modelDying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceSetupScreen)
};
