#pragma once

#include "pages/KControlComponentListener.h"
#include "ui/canvas/KGUIDragableComponent.h"
#include "ui/controlviews/KControlSelectThumb.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <memory>

class KControlBaseComponent;
class KDragAndDropData;
class KProjectContainer;

/** The common base of the views of control-page controls. It follows its control (it is the
    control's listener from construction to destruction and never owns it), keeps the
    control's effective range, step and action value, lays its covers over the view (the
    transparent edit cover in edit mode, the white blocking cover while a live control is
    online but may not be operated, the orange tint while selected), draws the live selection
    tint and the 3rd-party marker, builds and performs the control's popup menu (module
    presets, 3rd-party control names, native control string, copy, delete, order), merges the
    parameters of controls dropped onto it, and copies or removes the control's values in
    module presets. The derived views draw their control and turn the user's gestures into
    values through the control's value road. Message thread only. */
class KGUIControlComponent : public KGUIDragableComponent,
                             public KControlComponentListener,
                             public KModalDialogResultListener
{
public:
    // --- popup items ---
    static constexpr int kPopupRemoveFromPreset = 95;
    static constexpr int kPopupCreateThirdPartyName = 96;
    static constexpr int kPopupChangeThirdPartyName = 97;
    static constexpr int kPopupRemoveThirdPartyName = 98;
    static constexpr int kPopupNativeControlString = 99;
    static constexpr int kPopupThirdPartyTarget = 100;
    static constexpr int kPopupThirdPartyPrecision = 101;
    static constexpr int kPopupFirstPreset = 200;
    static constexpr int kPopupLastPreset = 399;
    static constexpr int kPopupCreatePreset = 401;

    // --- dialog callbacks ---
    static constexpr int kCallbackNewPreset = 1;
    static constexpr int kCallbackCreateThirdPartyName = 2;
    static constexpr int kCallbackChangeThirdPartyName = 3;
    static constexpr int kCallbackDetailConfig = 4;
    static constexpr int kCallbackDetailConfigOther = 5;
    static constexpr int kCallbackNativeControlString = 6;

    /** The inspector entry that opens the detail configuration of a 3rd-party or generic
        control. */
    static constexpr int kPropertyDetailConfig = 146;

    /** The codes of KhandleThumbDrop. */
    static constexpr int kThumbDropQuery = 0;
    static constexpr int kThumbDropMerge = 1;

    /** A control holds at most this many parameters; a drop beyond is refused with a warning. */
    static constexpr int kMaxParameterIDs = 32;

    /** The preset slots offered: 70 for value type 0, else 200. */
    static constexpr int kPresetLimitType0 = 70;
    static constexpr int kPresetLimit = 200;

    /** The project's current preset number that means none. */
    static constexpr juce::uint16 kNoCurrentPreset = 1000;

    /** The value no control shows, so that the first value always differs. */
    static constexpr double kNoValueShown = 999999999.0;

    /** Size limits 10 x 10 to 1030 x 1000; registers with the control (when the model is one). */
    explicit KGUIControlComponent (KComponent* model);

    /** Leaves the control's listeners and the dialog results; deletes the covers. */
    ~KGUIControlComponent() override;

    // --- view operations ---

    void KobjectInitialize() override;
    /** Lays the cover of the current mode, re-reads the model and takes the bounds. */
    virtual void KrefreshFromModel();
    void KsetDisplayMode (int mode, bool editable) override;
    void KsetSelected (bool selected) override;
    /** Live mode only: stores the flag and repaints when it changed. */
    virtual void KsetHighlighted (bool highlighted);
    /** The control's popup menu (see the class comment); true. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;
    void KobtainDataFromModel() override;
    /** Empty in every control view. */
    virtual void KupdateElements() {}
    /** Brings the covers of the current state to the front. */
    virtual void KcreateElements();
    /** Whether the dragged views may be merged into this control: control views bound to the
        same parameter (or to none), onto a control that may be operated. */
    virtual bool KcanAcceptDrop (const KDragAndDropData* data);
    /** Merges the parameters of every dragged control; true when the drop was taken. */
    virtual bool KdropControls (const KDragAndDropData* data);
    /** What the edit cover asks: code 0 whether a drop is accepted, code 1 the drop itself
        (the dragged views are deselected after a merge); false for code 1 in every case. */
    bool KhandleThumbDrop (int code, const KDragAndDropData* data);

    /** Copies the control's current module values into the module preset; false when a value
        is missing, the control is not in offline edit mode or nothing could be stored (a
        control whose parameter is kept out of presets says so to the user). */
    bool KcopyValueToPreset (juce::uint16 presetNumber);
    /** Removes the control's values from the module preset (deleting a preset left empty). */
    bool KremovePreset (juce::uint16 presetNumber);

    // --- the control ---

    void KcontrolOnlineStateChanged (KControlBaseComponent* control, bool enabled) override;
    void KcontrolValueChanged (KControlBaseComponent* control) override;
    void KmodalDialogResultCallback (int callbackID, int result) override;
    void KcomponentDestroyed (KComponent* component) override;

    /** The control this view shows, or null (another model, or the control is gone). */
    KControlBaseComponent* KgetControl() const noexcept { return control; }

    KControlSelectThumb* KgetBlockingThumb() const noexcept { return blockingThumb.get(); }
    KControlSelectThumb* KgetEditThumb() const noexcept { return editThumb.get(); }
    KControlSelectThumb* KgetSelectionThumb() const noexcept { return selectionThumb.get(); }
    bool KisHighlighted() const noexcept { return highlighted; }
    bool KisLocked() const noexcept { return locked; }
    juce::int32 KgetEffectiveMaximum() const noexcept { return effectiveMaximum; }
    juce::int32 KgetEffectiveMinimum() const noexcept { return effectiveMinimum; }
    juce::int32 KgetEffectiveStep() const noexcept { return effectiveStep; }
    juce::int32 KgetActionValue() const noexcept { return actionValue; }
    int KgetLabelHeight() const noexcept { return labelHeight; }

    /** The preset slots the popup offers for a control of that value type. */
    static int KgetPresetLimit (int valueType) noexcept { return valueType == 0 ? kPresetLimitType0 : kPresetLimit; }

    /** The colour a control model names: the view's default for an empty or unknown name,
        transparent black (nothing painted) for the "transparent" names. */
    static juce::Colour KgetNamedColour (const juce::String& name, juce::Colour fallback);

    /** The value-format choice text of a PRECISION (empty above 4). */
    static juce::String KgetPrecisionText (int precision);

    // --- framework ---
    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    /** Copies the control's limits, action value and locked state. */
    void kobtainControlValues();

    /** Which detail dialog the control has: the 3rd-party one for a 3rd-party first parameter
        (when the view offers it), the generic one for a generic first parameter of kind 3 (in
        super-user mode only when the entry is to be shown); else none. */
    int kgetDetailDialog (bool thirdPartyOffered, bool forShowing) const;
    /** Adds the "Detail Config" entry when the control has a detail dialog. */
    void kofferDetailConfig (KObjectPropertyList& list, bool thirdPartyOffered);
    /** Opens the control's detail dialog (reads and writes: what the view does with a 3rd-party
        parameter, for the 3rd-party dialog); true when one opened. */
    bool kopenDetailConfig (bool thirdPartyOffered, bool reads, bool writes);

    /** The dial, meter and LED views' inspector entries: the model's own properties and, when
        the model accepted them, "Detail Config". */
    bool kgetPropertiesWithDetailConfig (KObjectPropertyList& list, bool editFlag, bool editableFlag);
    /** The dial, meter and LED views' edits: "Detail Config" opens the detail dialog (the
        view's reads and writes for the 3rd-party dialog); anything else goes to the model. */
    bool ksetPropertyOrOpenDetailConfig (int propertyNumber, const juce::var& value, bool reads, bool writes);

    /** The event with Ctrl held: a gesture that began as a Ctrl-gesture stays one until its
        release, wherever the user lets go of Ctrl. */
    static juce::MouseEvent KasCtrlGesture (const juce::MouseEvent& event);

    double lastShownValue = kNoValueShown;
    // A press on the view's label was passed on to the view as a Ctrl-gesture; its drag and
    // release follow it there.
    bool labelCtrlGesture = false;
    int labelHeight = 0;
    bool locked = false;
    juce::int32 effectiveMaximum = 0;
    juce::int32 effectiveMinimum = 0;
    juce::int32 effectiveStep = 0;
    juce::int32 actionValue = -1;
    bool highlighted = false;

private:
    /** Makes the cover when missing (sized to the view), shows it and brings it to the front. */
    KControlSelectThumb& kshowThumb (std::unique_ptr<KControlSelectThumb>& thumb, int type);
    void khideThumb (const std::unique_ptr<KControlSelectThumb>& thumb);

    void kaddPresetItems (juce::PopupMenu& menu, KProjectContainer& project);
    void kaddThirdPartyItems (juce::PopupMenu& menu);
    int kcountSelectedInDisplay();
    bool klaunchDialog (int dialog, int callbackID, bool listen, bool reads = false, bool writes = false);
    /** The control's dragged control views, or false when the payload carries none. */
    static bool kgetDraggedControls (const KDragAndDropData* data, juce::Array<KGUIControlComponent*>& views);

    KControlBaseComponent* control = nullptr; // not owned
    std::unique_ptr<KControlSelectThumb> blockingThumb;
    std::unique_ptr<KControlSelectThumb> editThumb;
    std::unique_ptr<KControlSelectThumb> selectionThumb;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlComponent)
};
