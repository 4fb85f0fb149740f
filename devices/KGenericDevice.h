#pragma once

#include "devices/KPembraBaseDevice.h"

/** A device of none of the console's own families whose control pages come ready-made in a
    file that its model definition names (CHILD, a file in the "ThirdPartyControlScreen"
    folder of the application data folder). A card-based device in every other respect, but
    with the element GENERIC_DEVICE, no control panel of its own and always the generic
    network-view tile. A new one is 250 by 120. Message thread. */
class KGenericDevice : public KPembraBaseDevice
{
public:
    explicit KGenericDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KGenericDevice() override;

    /** The GENERIC_DEVICE element around what the card part writes; false at the first failed
        write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** True, making nothing: the device's pages are its children. */
    bool KcreateObjectControlPanel (KBaseObject* parentView, int& value, juce::OwnedArray<KBaseObject>& panels) override;

    /** Reads the pages of the definition's page file (XML type 4): a control page for every
        PEMBRA_PANEL child of its root, in file order, added as children. The last page added;
        null when the definition, the name or the file is missing or not of that type, when
        the file holds no page, or when a page cannot be made or read (logged; the pages
        before it stay). A name that would leave the folder is refused like a missing file. */
    KBaseObject* KcreateDefaultChild() override;

    /** The generic tile, whatever the definition says. */
    juce::int32 KgetNetworkViewGUIObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericDevice)
};
