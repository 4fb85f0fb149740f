#pragma once

#include "ui/controlviews/KGUIControlComponent.h"

class KControlBrastelControlComponent;

/** The view of a wall-controller item: a sketch of the item (its label line, as text or as
    the 128 x 24 one-bit label bitmap, over a picture of its action), "Clear Control" in its
    popup, binding by dropped controls or a dropped project preset, and the label properties
    205 (label as picture), 206 (label text, rendered into the bitmap) and 207 (label picture
    file, converted into the bitmap). It sends no values itself. Message thread. */
class KGUIControlBrastelComponent : public KGUIControlComponent
{
public:
    static constexpr int kPropertyLabelImage = 205;
    static constexpr int kPropertyLabelText = 206;
    static constexpr int kPropertyLabelFile = 207;
    static constexpr int kMaxLabelLength = 10;
    static constexpr juce::int64 kMaxPictureFileSize = 2097152;

    explicit KGUIControlBrastelComponent (KComponent* model);

    /** The model's properties, then 205 and either 206 and 207 (label as picture) or 33. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    /** The model's first; then 205 to 207; true when the model changed. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    bool KcanAcceptDrop (const KDragAndDropData* data) override;
    bool KdropControls (const KDragAndDropData* data) override;

    /** Unbinds the item: no parameters, label "Item n", no action, not advancing, limits and
        action value unset. False when the model is no wall-controller item. */
    bool KclearControl();

    /** Converts a picture file into a label bitmap; false with the user's error text when the
        file is missing, over 2 MiB or larger than 128 x 24. A file that does not decode gives a
        clear bitmap. */
    static bool KconvertPictureFile (const juce::File& file, juce::MemoryBlock& bits, juce::String& error);

    void paint (juce::Graphics& g) override;

private:
    KControlBrastelControlComponent* kgetWallControl() const;
    bool ksetLabelText (KControlBrastelControlComponent& item, const juce::String& text);
    bool ksetLabelFile (KControlBrastelControlComponent& item, const juce::String& name);
    void kpaintLabel (juce::Graphics& g, const KControlBrastelControlComponent& item, int width, int halfHeight);

    JUCE_DECLARE_NON_COPYABLE (KGUIControlBrastelComponent)
};
