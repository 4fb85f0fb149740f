#pragma once

#include <juce_core/juce_core.h>

/** The images used by a Calvoria panel's pages, in the order they were added; the device
    stores image n under the name "PanelImage_" + n, counted from 1. Reference counted,
    shared between the project device and the proxy; message thread. */
class KCalvoriaPanelImageConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KCalvoriaPanelImageConfig>;

    KCalvoriaPanelImageConfig();
    ~KCalvoriaPanelImageConfig() override;

    void KsetDeviceID (juce::uint64 id) noexcept { deviceID = id; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }

    /** Appends the file and answers the name the device knows it by. */
    juce::String KaddPanelImage (const juce::String& file);

    void KclearImageList();

    const juce::StringArray& KgetImageList() const noexcept { return images; }

private:
    juce::uint64 deviceID = 0;
    juce::StringArray images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPanelImageConfig)
};
