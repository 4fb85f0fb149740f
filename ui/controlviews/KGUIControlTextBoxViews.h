#pragma once

#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/widgets/KClickableLabel.h"

class KControlCTLTextBoxComponent;

/** The shared part of the text box views: the value in a label that edits on double-click
    only (a click with Ctrl selects and drags the view like any control), in the control's
    colours and font size, on the control colour. Message thread. */
class KGUIControlTextViewBase : public KGUIControlComponent,
                                public juce::Label::Listener,
                                public KClickableLabelListener
{
public:
    explicit KGUIControlTextViewBase (KComponent* model);
    ~KGUIControlTextViewBase() override;

    void KrefreshFromModel() override;
    void KobtainDataFromModel() override;
    void KcontrolValueChanged (KControlBaseComponent* control) override;

    void paint (juce::Graphics& g) override;

    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override {}
    void KlabelMouseDown (const juce::MouseEvent& event) override;
    void KlabelMouseUp (const juce::MouseEvent& event) override;
    void KlabelMouseDrag (const juce::MouseEvent& event) override;

    KClickableLabel& KgetLabel() noexcept { return label; }

protected:
    /** Shows the control's value in the label. */
    virtual void kshowValue() = 0;
    /** Whether a Ctrl press on the label reaches the view while it is locked. */
    virtual bool kpassesLockedPress() const { return false; }
    void kstyleLabel();

    KClickableLabel label;

private:
    JUCE_DECLARE_NON_COPYABLE (KGUIControlTextViewBase)
};

/** The view of a value text box: the typed text goes through the text form of the control's
    value road, then the control's value is shown again, so that an entry the road refuses
    gives way to the value the control holds. */
class KGUIControlTextBoxComponent : public KGUIControlTextViewBase
{
public:
    explicit KGUIControlTextBoxComponent (KComponent* model);

    /** The model's properties, then "Detail Config" for a generic control in super-user mode;
        setting that entry opens the generic control's detail dialog. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;
    void KobtainDataFromModel() override;
    void resized() override;
    void labelTextChanged (juce::Label* label) override;

protected:
    void kshowValue() override;

private:
    JUCE_DECLARE_NON_COPYABLE (KGUIControlTextBoxComponent)
};

/** The view of a text box bound to a control-logic value: the entry is read by the box's
    value type and mode (see KCTLTextBoxConversions), refused entries are explained in a
    warning and replaced by the value; with HEX_CONV 1 or 2 a button switches between hex and
    ASCII, refusing to leave hex while the value cannot be shown as ASCII. */
class KGUIControlCTLTextBoxComponent : public KGUIControlTextViewBase,
                                       public juce::Button::Listener
{
public:
    static constexpr int kSwitchWidth = 40;

    explicit KGUIControlCTLTextBoxComponent (KComponent* model);
    ~KGUIControlCTLTextBoxComponent() override;

    void KobjectInitialize() override;
    void KrefreshFromModel() override;
    void KobtainDataFromModel() override;
    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

    bool KisHexMode() const noexcept { return hexMode; }
    juce::TextButton& KgetModeButton() noexcept { return modeButton; }

protected:
    void kshowValue() override;
    bool kpassesLockedPress() const override { return true; }

private:
    KControlCTLTextBoxComponent* kgetBoxModel() const;
    bool kshowsSwitch() const;
    void kshowMode();

    juce::TextButton modeButton;
    bool hexMode = true;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlCTLTextBoxComponent)
};
