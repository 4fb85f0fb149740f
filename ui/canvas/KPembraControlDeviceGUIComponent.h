#pragma once

#include "ui/canvas/KDeviceGUIComponent.h"

/** The view of a control processor that carries Tapview panel designs: mapping to a
    discovered device, associating its design with the project's processors, and for the
    super user the export of the universal control panel. Message thread. */
class KPembraControlDeviceGUIComponent : public KDeviceGUIComponent
{
public:
    using KDeviceGUIComponent::KDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;

    static constexpr int kPopupExportUniversalPanel = 61;

protected:
    juce::String kgetMappingEntryText (KPhysicalDevice& device, bool offline, const KMappingOptions& options,
                                       bool& cardMatch) override;

private:
    KMappingOptions kmappingOptions();
    void ktoggleAssociation (int index);
    void kexportUniversalPanel();

    JUCE_DECLARE_NON_COPYABLE (KPembraControlDeviceGUIComponent)
};

/** The view of a wall controller: mapping to a discovered device and the 112 by 112 one-bit
    logo, drawn in the view and chosen as a picture file in the property inspector. */
class KBrastelDeviceGUIComponent : public KDeviceGUIComponent
{
public:
    using KDeviceGUIComponent::KDeviceGUIComponent;

    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    void paint (juce::Graphics& g) override;

    static constexpr int kLogoSide = 112;
    static constexpr int kLogoRowBytes = kLogoSide / 8;
    static constexpr int kLogoBytes = kLogoSide * kLogoRowBytes;
    static constexpr juce::int64 kLogoFileLimit = 0x200000;
    static constexpr int kLogoProperty = 208;

    /** Turns a picture file into the logo bitmap: centred in the square, a pixel darker than
        half brightness sets its bit. False, with the reason, for a missing file, one above
        2 MB, one that does not decode, or a picture larger than the square. */
    static bool KconvertLogoImage (const juce::String& fileName, juce::MemoryBlock& bitmap, juce::String& errorText);

    /** Whether bit (column, row) of a stored bitmap is set; a bitmap of any other length
        than the full square reads as blank rather than past its end. */
    static bool KisLogoBitSet (const juce::MemoryBlock& bitmap, int column, int row);

    /** Where the logo goes in a view of this size: x, top 18, width and height. */
    static juce::Rectangle<int> KgetLogoArea (int viewWidth, int viewHeight);

protected:
    juce::String kgetMappingEntryText (KPhysicalDevice& device, bool offline, const KMappingOptions& options,
                                       bool& cardMatch) override;

private:
    KMappingOptions kmappingOptions();

    JUCE_DECLARE_NON_COPYABLE (KBrastelDeviceGUIComponent)
};
