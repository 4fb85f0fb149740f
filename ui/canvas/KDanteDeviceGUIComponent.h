#pragma once

#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/widgets/KModalDialogResultListener.h"

/** The project-view component of a Dante device: its popup maps the device to a discovered
    Dante device with the same receive and transmit channel counts, or gives it a control IP
    address through the device control IP dialog, which reopens until the address is valid,
    empty or the dialog is cancelled. Message thread only. */
class KDanteDeviceGUIComponent : public KDeviceGUIComponent,
                                 public KModalDialogResultListener
{
public:
    explicit KDanteDeviceGUIComponent (KComponent* model);
    ~KDanteDeviceGUIComponent() override;

    /** The mapping submenus ("Dante Device Mapping", "Universal Control IP setting") inside
        "Map Physical Device ...", then the base entries; only the base's in live mode. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;

    /** The control IP dialog's result (callback 100): a refused address warns and reopens. */
    void KmodalDialogResultCallback (int callbackID, int result) override;

    static constexpr int kPopupControlIP = 999;
    static constexpr int kIPDialogCallback = 100;
    static constexpr int kDanteChannelPointType = 2;
    static constexpr int kMessageInvalidIP = 53;

    /** What an entered control IP text does to the device. */
    enum class KIPTextResult
    {
        cleared,   // empty text: the control IP is cleared
        unchanged, // the text is the current address
        stored,    // a dotted IPv4 address became the control IP
        refused    // no address: message holds the warning
    };

    /** Applies the entered text to the device as the dialog's Ok does; every result but
        refused marks the device modified. */
    static KIPTextResult KapplyControlIPText (KBaseDevice& device, const juce::String& text, juce::String& message);

    /** Whether the IP dialog waits for its result on this component. */
    bool KisWaitingForIPDialog() const;

private:
    void kopenIPDialog();

    JUCE_DECLARE_NON_COPYABLE (KDanteDeviceGUIComponent)
};
