#pragma once

#include "model/KObjectPropertyList.h"
#include "ui/editors/KDeletionWatch.h"
#include "ui/editors/KPropertyKinds.h"
#include "ui/widgets/KBaseActionButton.h"
#include "ui/widgets/KBaseActionList.h"
#include "ui/widgets/KBaseComboBox.h"
#include "ui/widgets/KBaseInputTextBox.h"
#include "ui/widgets/KBasePercentageBar.h"
#include "ui/widgets/KBooleanCheckBox.h"
#include "ui/widgets/KFileSelectionBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class KBaseContainer;
class KBaseObject;
class KUndoableContainer;

/** The object property inspector: the properties of an editor's selection as rows of a label
    and an input box, grouped under titled sections. An edit in any box is written to every
    selected object in selection order, as one undo group when the editor's container keeps
    undo, and all properties are read back afterwards, so a value an object refused shows its
    stored value again. All 214 boxes and 211 labels are made once; a showing only hides,
    shows, fills and places them. The selected objects, the editor and the container are not
    owned: when one of them is deleted, the inspector forgets them all and shows nothing until
    it is given another selection. Message thread only. */
class KObjectPropertyDisplay : public juce::Component,
                               public KPropertyInputBoxListener
{
public:
    static constexpr int kMinimumWidth = 200;
    static constexpr juce::uint32 kBackgroundColour = 0xffbfc6cd;
    static constexpr juce::uint32 kSectionFrameColour = 0xffdddddd;
    static constexpr juce::uint32 kSectionTitleColour = 0xff323232;
    static constexpr juce::uint32 kLabelTextColour = 0xff4d4d4d;

    KObjectPropertyDisplay();
    ~KObjectPropertyDisplay() override;

    /** Stores the visible height and the width (at least 200) and lays the rows out. */
    void KsetDisplaySize (int newWidth, int newVisibleHeight);

    /** Shows the properties of the components (views or models); empty entries are skipped. */
    void KshowComponentProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& components,
                                   bool editFlag, bool editableFlag);

    /** Shows the properties of the links. */
    void KshowLinkProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& links,
                              bool editFlag, bool editableFlag);

    /** Shows the properties of the IO points. */
    void KshowIOProperties (KBaseContainer* container, const juce::Array<KBaseObject*>& points,
                            bool editFlag, bool editableFlag);

    /** Shows the properties of the editor's own component part (nothing selected). */
    void KshowObjectProperties (KBaseContainer* container, KBaseObject* editor, bool editFlag, bool editableFlag);

    /** Reads the properties of what is shown again and rebuilds: its values were changed
        elsewhere than in the inspector (a dialog). Nothing is written. */
    void KrefreshShownProperties();

    /** Marks the set slots and their sections shown, fills their boxes, lays out, repaints. */
    void KrebuildPropertyBoxes();

    /** Puts one slot's value, enabled state and selection state into the property's box. */
    void KbuildPropertyBox (int propertyNumber, const KObjectPropertyAccumulator& slot);

    /** Places the labels and boxes of the shown properties section by section and sizes the
        inspector to its content. */
    void KlayoutPropertyBoxes();

    void paint (juce::Graphics& g) override;

    /** A value committed in a box: written to every shown object, then read back. */
    void KpropertyValueChanged (int propertyID, const juce::var& value) override;

    // --- what the owner and the tests read ---

    /** The box of a property, null for a number without one. */
    KPropertyInputBox* KgetPropertyBox (int propertyNumber) const;

    /** The box of a kind's pool at an index, null outside the pool. */
    KPropertyInputBox* KgetPoolBox (int boxKind, int index) const;

    juce::Label* KgetLabel (int propertyNumber);
    const KObjectPropertyList& KgetPropertyList() const noexcept { return propertyList; }
    bool KisPropertyShown (int propertyNumber) const noexcept;
    bool KisSectionShown (int section) const noexcept;
    int KgetRowTop (int propertyNumber) const noexcept;
    int KgetRowHeight (int propertyNumber) const noexcept;
    int KgetSectionHeight (int section) const noexcept;
    int KgetLabelWidth() const noexcept;

private:
    enum class Selection
    {
        components,
        links,
        ioPoints,
        object
    };

    void kbuildBoxes();
    KPropertyInputBox* kmakeBox (int boxKind);
    void kshow (Selection kind, KBaseContainer* container, const juce::Array<KBaseObject*>& objects,
                KBaseObject* object, bool editFlag, bool editableFlag);
    void kclearMarks();
    /** The objects of the present showing's kind (empty for the editor's own part). */
    const juce::Array<KBaseObject*>& kshownObjects() const noexcept;
    /** Writes what the user typed and has not yet committed to what is shown. */
    void kcommitTypedEdit();
    /** Drops the shown objects and the container and shows nothing (one of them is going). */
    void kforgetShown();
    void kreadSelection();
    void kreadObject (KBaseObject* object);
    void kwriteObject (KBaseObject* object, int propertyID, const juce::var& value);
    void khideRow (int propertyNumber);

    int visibleHeight = 0;
    int width = 0;
    KObjectPropertyList propertyList;

    std::array<juce::Array<KPropertyInputBox*>, KPropertyTable::kNumSections> sectionBoxes;
    std::array<juce::Array<int>, KPropertyTable::kNumSections> sectionNumbers;
    std::array<bool, KPropertyTable::kNumSections> sectionShown {};
    std::array<int, KPropertyTable::kNumSections> sectionHeight {};

    std::array<juce::Label, KPropertyTable::kNumProperties> labels;
    std::array<bool, KPropertyTable::kNumProperties> propertyShown {};
    std::array<int, KPropertyTable::kNumProperties> boxIndex {};
    std::array<int, KPropertyTable::kNumProperties> rowTop {};
    std::array<int, KPropertyTable::kNumProperties> rowHeight {};

    juce::OwnedArray<KStringInputTextBox> stringBoxes;
    juce::OwnedArray<KMultilineInputTextBox> multilineBoxes;
    juce::OwnedArray<KMultilineInputTextBox> tallMultilineBoxes;
    juce::OwnedArray<KInt32InputTextBox> int32Boxes;
    juce::OwnedArray<KInt64InputTextBox> int64Boxes;
    juce::OwnedArray<KColorComboBox> colourBoxes;
    juce::OwnedArray<KNumberComboBox> numberComboBoxes;
    juce::OwnedArray<KStringComboBox> stringComboBoxes;
    juce::OwnedArray<KBooleanComboBox> booleanComboBoxes;
    juce::OwnedArray<KBooleanCheckBox> checkBoxes;
    juce::OwnedArray<KDateSelectorBox> dateBoxes;
    juce::OwnedArray<KTimeSelectorBox> timeBoxes;
    juce::OwnedArray<KFileSelectionBox> fileBoxes;
    juce::OwnedArray<KBaseActionButton> actionButtons;
    juce::OwnedArray<KBaseActionList> actionLists;
    juce::OwnedArray<KBasePercentageBar> percentageBars;

    Selection shownKind = Selection::components;
    juce::Array<KBaseObject*> selectedComponents;
    juce::Array<KBaseObject*> selectedIOPoints;
    juce::Array<KBaseObject*> selectedLinks;
    KBaseObject* shownObject = nullptr;
    KBaseContainer* container = nullptr;
    KUndoableContainer* undoContainer = nullptr;
    bool editFlag = false;
    bool editableFlag = false;
    // Counts the showings, so that an edit notices when what it writes to was replaced or went.
    int showing = 0;
    // Last: it stops watching before anything it would reset is gone.
    KDeletionWatch shownWatch { [this] { kforgetShown(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KObjectPropertyDisplay)
};
