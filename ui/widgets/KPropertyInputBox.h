#pragma once

#include "foundation/KListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Receives the values that the user commits in a property input box: the number of the
    edited property and the new value. Implemented by the property inspector and by setup
    screens. Message thread. */
class KPropertyInputBoxListener
{
public:
    virtual ~KPropertyInputBoxListener() = default;

    virtual void KpropertyValueChanged (int propertyID, const juce::var& value) = 0;
};

/** One typed input box of the property inspector. A box is not a component: it owns its
    framework widget, which the owner adds to its own component tree (KgetComponent) and
    places and shows through the box. The owner writes the two selection flags before it
    hands the box a value; while several selected objects disagree (the mixed state) the box
    shows the marker "<-->". Message thread only. */
class KPropertyInputBox
{
public:
    /** What a box shows for several objects whose values differ. */
    static constexpr const char* kMixedValueText = "<-->";

    /** Item ID of the combo boxes' marker item and the integer boxes' no-value marker. */
    static constexpr juce::int32 kMixedValueID = -2147483647; // 0x80000001

    /** Backgrounds of an enabled, editable widget and of a disabled one. */
    static constexpr juce::uint32 kEnabledBackgroundColour = 0xffededed;
    static constexpr juce::uint32 kDisabledBackgroundColour = 0xff9a9a9a;

    KPropertyInputBox() = default;
    virtual ~KPropertyInputBox() = default;

    /** Remembers the flag and shows or hides the widget. */
    virtual void KsetVisible (bool shouldBeVisible);

    /** Remembers the bounds and places the widget there (in its parent's coordinates). */
    virtual void KsetBounds (int newLeft, int newTop, int newWidth, int newHeight);

    /** New size at the remembered position. */
    virtual void KsetSize (int newWidth, int newHeight);

    /** New position with the remembered size. */
    virtual void KsetPosition (int newLeft, int newTop);

    virtual void KsetEnabled (bool shouldBeEnabled) = 0;

    /** The widget the owner adds to its component tree; owned by the box. */
    virtual juce::Component* KgetComponent() = 0;

    /** Shows the mixed marker. */
    virtual void KshowMixedValue() = 0;

    void KsetPropertyID (int newPropertyID) noexcept { propertyID = newPropertyID; }
    int KgetPropertyID() const noexcept { return propertyID; }

    /** Appends the listener (not owned); null and one already present are ignored. */
    void KaddListener (KPropertyInputBoxListener* listener);

    /** Removes the listener if present. */
    void KremoveListener (KPropertyInputBoxListener* listener);

    /** The shown value stands for several objects (multipleSelection), which all hold the
        same value (allValuesEqual) or not. */
    void KsetSelectionState (bool isMultipleSelection, bool areAllValuesEqual) noexcept;

    bool KisMultipleSelection() const noexcept { return multipleSelection; }
    bool KareAllValuesEqual() const noexcept { return allValuesEqual; }

    /** Several objects are shown and their values differ. */
    bool KisMixed() const noexcept { return multipleSelection && ! allValuesEqual; }

    bool KisVisible() const noexcept { return visible; }
    juce::Rectangle<int> KgetBounds() const noexcept { return { left, top, width, height }; }

protected:
    /** Hands the committed value to every listener, the last added first; a listener may
        remove itself or others while it is called. */
    void KreportValue (const juce::var& value);

private:
    void applyBoundsToWidget();

    int propertyID = -1;
    bool multipleSelection = false;
    bool allValuesEqual = true;
    bool visible = false;
    int left = 0, top = 0, width = 0, height = 0;
    KListenerList<KPropertyInputBoxListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (KPropertyInputBox)
};
