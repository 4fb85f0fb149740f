#pragma once

#include "project/KControlPanelContainer.h"

class KCalvoriaMiniPanelConfig;

/** A page of a mini panel (a fixed panel of keys and one knob), made from the panel model's
    compiled-in template: element MINI_PANEL, container mask bit 5, 800 by 600 with the three
    standard sizes. It has no password. Message thread. */
class KControlPanelMiniContainer : public KControlPanelContainer
{
public:
    KControlPanelMiniContainer();
    ~KControlPanelMiniContainer() override;

    /** Loads the page from the compiled-in template of that name (KloadTemplateText). */
    bool KloadContainerXMLFromResource (const juce::String& resourceName) override;

    /** The page's properties without 70. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** Fills the mini panel's configuration image from the page: the image is reset (all
        0xFF, nothing used), then each mini control in array order, while the image is not
        full, is re-targeted through the device tables and appends its records; the distinct
        devices of the DSP device table, in its order, go to the controls that address every
        device of a list. Without an image the error code becomes 2 and "Internal Error.
        Code=" MINI0001 and a line feed are appended to the message; a control that cannot
        write its records gives code 2 and "Error Loading Mini Control object into buffer"
        with a line feed, the records written so far staying in the image. Both answer
        false. The mini device calls it for each of its pages when it compiles. */
    virtual bool KcompileMiniPanelConfig (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& dspDeviceIDs,
                                          const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes,
                                          KCalvoriaMiniPanelConfig* image, int& errorCode, juce::String& message);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelMiniContainer)
};
