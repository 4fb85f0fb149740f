#pragma once

#include "ui/editors/KBaseEditor.h"

class KControlBaseComponent;
class KDeviceGenericParameterID;
class KControlPanelContainer;

/** The editor of one control page (PC, touch, web, Lua driver, Pembra device and expandable
    pages): it shows the page's background (its picture stretched over the page, or a named
    colour), the views of the page's controls and drawing items, and a hint while the page is
    empty; it takes controls, drawing items, 3rd-party and generic controls, project presets
    and views dragged off another display, places them on the 10-pixel grid inside the page
    and refuses, with a warning, what a restricted page cannot hold. Out of edit mode the page
    runs live: every control is bound to its device parameters. Message thread only. */
class KControlPanelEditor : public KBaseEditor
{
public:
    explicit KControlPanelEditor (KBaseContainer* container = nullptr);
    ~KControlPanelEditor() override;

    /** Reloads and decodes the page's picture (the old one stays when the file cannot be
        read); an empty picture name removes it. */
    void KreloadPageImage();

    bool KsetEditMode (bool editMode) override;
    /** Puts a new object on the page, moved inside it on the grid when it sticks out; false
        (the caller deletes the object) on a refusal or without object or page. */
    bool KdropOrPasteComponentToContainer (KBaseObject* object) override;

    void KsetDisplayMode (int mode) override;
    using KSelectableDisplay::KaddChild;
    void KaddChild (KBaseObject* child) override;
    void KremoveChild (KBaseObject* child) override;

    /** Subscription = a and b; when it changes, the control of every live view follows it. */
    void KsetControlSubscription (bool a, bool b);

    /** Re-targets every control on the page to the device with the data; 0 binds each
        control again to its last module. The views' tooltips follow. */
    void KremapControlsToDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data = nullptr);
    bool KhasControlSubscription() const noexcept { return subscription; }

    const juce::Image& KgetPageImage() const noexcept { return pageImage; }
    int KgetPageImageWidth() const noexcept { return pageImageWidth; }
    int KgetPageImageHeight() const noexcept { return pageImageHeight; }

    void KbackgroundChanged (const juce::String& colour, const juce::String& image) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails&) override {}
    void itemDropped (const SourceDetails& details) override;
    void paint (juce::Graphics& g) override;

    /** Rows of the dialog message table. */
    static constexpr int kMessageUnsupportedObject = 226;
    static constexpr int kMessageSomeNotAdded = 227;
    static constexpr int kMessagePembraControls = 340;
    static constexpr int kMessageEmptyPageHint = 349;

    static constexpr juce::uint32 kHintColour = 0xFF808080;
    static constexpr float kHintFontHeight = 18.0f;
    static constexpr int kHintMaxLines = 10;

    /** The preset button a dropped project preset becomes, and the parameter it addresses. */
    static constexpr int kPresetButtonObjectID = 112012;
    static constexpr const char* kPresetModuleName = "CPU____0";
    static constexpr juce::uint8 kPresetModuleType = 7;
    static constexpr juce::uint8 kPresetChannel = 0xFF;

private:
    KControlPanelContainer* kgetPage() const;
    /** Whether the page's owner takes only its own vendor's controls. */
    bool kisRestricted() const;
    void kupdateBackground (const juce::String& colourName);
    /** The steps every drop of a new object shares: the listeners are told, the new object
        ends up alone in the selection at the drop point on the grid (deleted when the page
        refuses it), then the inspector follows and the editor takes the focus. */
    void kplaceNewObject (std::unique_ptr<KBaseObject> object, juce::Point<int> at);
    void kdropDefinition (int kind, void* payload, juce::Point<int> at);
    void kdropPreset (void* payload, juce::Point<int> at);
    void kdropViews (const juce::Array<KGUIComponent*>& dragged, juce::Point<int> at);
    void kfinishDrop();
    /** Binds a control live, or back in edit mode detaches it and clears its value. */
    void kapplyMode (KGUIComponent& view, int mode);

    juce::Image pageImage;
    int pageImageWidth = 0;
    int pageImageHeight = 0;
    bool subscription = false;

    JUCE_DECLARE_NON_COPYABLE (KControlPanelEditor)
};
