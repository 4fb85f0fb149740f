/*
 * Shows the properties of the selected objects as labelled rows grouped in framed sections, and
 * writes edits back to those objects. The constructor fills a pool of boxes for each kind and ties
 * each property number to one box; after that, boxes are refilled, shown and hidden but not
 * remade. A new selection passes through kshow, which clears the old marks, lets the objects fill
 * the property list, copies the list into the boxes and lays out the rows. An edit comes back
 * through KpropertyValueChanged, which writes, reads back and rebuilds. The counter showing
 * advances whenever the selection is replaced or forgotten, so code that has called into an object
 * can tell that its pointers may be stale.
 */
#include "ui/editors/KObjectPropertyDisplay.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "model/KBaseObject.h"
#include "model/KComponent.h"
#include "project/KBaseContainer.h"
#include "project/KUndoableContainer.h"
#include "ui/canvas/KGUIComponent.h"
#include "ui/widgets/KLookAndFeel.h"

#include <algorithm>
#include <memory>

namespace
{
    using namespace KPropertyBoxKind;

    /** The texts of the inspector, looked up when the first inspector is made and kept while
        the interface language stays (for the whole run of the console, whose language changes
        only with a restart). */
    struct InspectorTexts
    {
        InspectorTexts()
        {
            for (int s = 0; s < KPropertyTable::kNumSections; ++s)
                sectionTitles[(size_t) s] = KPropertyTable::KgetSectionTitle (s);

            for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
            {
                labelTexts[(size_t) n] = KPropertyTable::KgetLabelText (n);
                tooltips[(size_t) n] = KPropertyTable::KgetTooltipText (n);
                KPropertyTable::KgetFixedChoices (n, choiceTexts[(size_t) n], choiceValues[(size_t) n]);
            }
        }

        std::array<juce::String, KPropertyTable::kNumSections> sectionTitles;
        std::array<juce::String, KPropertyTable::kNumProperties> labelTexts;
        std::array<juce::String, KPropertyTable::kNumProperties> tooltips;
        std::array<juce::StringArray, KPropertyTable::kNumProperties> choiceTexts;
        std::array<juce::Array<int>, KPropertyTable::kNumProperties> choiceValues;
    };

    // Returns the shared texts, made anew when the language differs from the one they were built
    // for. A rebuild destroys the old set, so callers fetch the reference each time and do not
    // keep it. The static state has no lock, so calls must come from one thread.
    const InspectorTexts& inspectorTexts()
    {
        static std::unique_ptr<const InspectorTexts> texts;
        static int language = -1;
        if (texts == nullptr || language != gTextLanguage.load())
        {
            // The language is noted before the texts are built, so a change during the build is
            // seen as a difference on the next call.
            language = gTextLanguage.load();
            texts = std::make_unique<const InspectorTexts>();
        }
        return *texts;
    }

    constexpr juce::juce_wchar kPasswordCharacter = 0x2022; // bullet

    bool isValidNumber (int propertyNumber) noexcept
    {
        return propertyNumber >= 0 && propertyNumber < KPropertyTable::kNumProperties;
    }

    /** The model an undo record is made of: a view's model, or the object itself when it is
        a model already. */
    KComponent* modelOf (KBaseObject* object)
    {
        // For a view the answer is its data model, which the caller must check for null, as it
        // must for an object that is neither a view nor a component.
        if (auto* view = object->KasGUIComponent())
            return view->KgetDataModel();
        return dynamic_cast<KComponent*> (object);
    }

    /** The component that holds an IO point: its undo record stands for the point. */
    KComponent* holderOf (KComponent& point)
    {
        // The parent is preferred when it is a component; otherwise the point's owner component is
        // used. The result may be null, and KpropertyValueChanged then writes the point without an
        // undo record.
        if (auto* holder = dynamic_cast<KComponent*> (point.KgetParent()))
            return holder;
        return point.KgetOwnerComponent();
    }
}

//==============================================================================
KObjectPropertyDisplay::KObjectPropertyDisplay()
{
    // The pools have to be full before kbuildBoxes runs, because it looks its boxes up in them by
    // position.
    for (int kind = 0; kind < kNumKinds; ++kind)
        for (int i = 0; i < KPropertyTable::kBoxPoolSizes[(size_t) kind]; ++i)
            kmakeBox (kind);

    const auto& texts = inspectorTexts();
    const juce::Font labelFont (gFontHeight12, juce::Font::plain);

    // Labels exist for each property, even one that ends up without a box, so a label's index is
    // simply the property number. The texts are copied here once, so a later change of language
    // would reach the section titles in paint but not these labels.
    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
    {
        auto& label = labels[(size_t) n];
        label.setFont (labelFont);
        label.setJustificationType (juce::Justification::centredRight);
        label.setColour (juce::Label::textColourId, juce::Colour (kLabelTextColour));
        label.setText (texts.labelTexts[(size_t) n], juce::dontSendNotification);
        label.setTooltip (texts.tooltips[(size_t) n]);
        addChildComponent (label);
    }

    kbuildBoxes();
}

KObjectPropertyDisplay::~KObjectPropertyDisplay()
{
    // The action list points into the property list's value; it forgets it first.
    for (auto* list : actionLists)
        list->KshowMixedValue();

    selectedComponents.clear();
    selectedIOPoints.clear();
    selectedLinks.clear();
}

// Adds one new box to the pool of its kind. The tall multiline boxes are of the same class as the
// multiline ones but have a pool of their own, since box positions are counted per kind. A new
// kind needs a case here, in KgetPoolBox and in KbuildPropertyBox.
KPropertyInputBox* KObjectPropertyDisplay::kmakeBox (int boxKind)
{
    switch (boxKind)
    {
        case kString: return stringBoxes.add (new KStringInputTextBox());
        case kMultiline: return multilineBoxes.add (new KMultilineInputTextBox());
        case kInt32: return int32Boxes.add (new KInt32InputTextBox());
        case kInt64: return int64Boxes.add (new KInt64InputTextBox());
        case kColour: return colourBoxes.add (new KColorComboBox());
        case kNumberCombo: return numberComboBoxes.add (new KNumberComboBox());
        case kStringCombo: return stringComboBoxes.add (new KStringComboBox());
        case kBooleanCombo: return booleanComboBoxes.add (new KBooleanComboBox());
        case kCheckBox: return checkBoxes.add (new KBooleanCheckBox());
        case kDate: return dateBoxes.add (new KDateSelectorBox());
        case kTime: return timeBoxes.add (new KTimeSelectorBox());
        case kFile: return fileBoxes.add (new KFileSelectionBox());
        case kActionButton: return actionButtons.add (new KBaseActionButton());
        case kActionList: return actionLists.add (new KBaseActionList());
        case kPercentageBar: return percentageBars.add (new KBasePercentageBar());
        case kTallMultiline: return tallMultilineBoxes.add (new KMultilineInputTextBox());
        default: return nullptr;
    }
}

// Finds a box by kind and position in its pool. kbuildBoxes relies on getting null for a position
// past the end of the pool, which is how it notices that a kind has run out of boxes.
KPropertyInputBox* KObjectPropertyDisplay::KgetPoolBox (int boxKind, int index) const
{
    switch (boxKind)
    {
        case kString: return stringBoxes[index];
        case kMultiline: return multilineBoxes[index];
        case kInt32: return int32Boxes[index];
        case kInt64: return int64Boxes[index];
        case kColour: return colourBoxes[index];
        case kNumberCombo: return numberComboBoxes[index];
        case kStringCombo: return stringComboBoxes[index];
        case kBooleanCombo: return booleanComboBoxes[index];
        case kCheckBox: return checkBoxes[index];
        case kDate: return dateBoxes[index];
        case kTime: return timeBoxes[index];
        case kFile: return fileBoxes[index];
        case kActionButton: return actionButtons[index];
        case kActionList: return actionLists[index];
        case kPercentageBar: return percentageBars[index];
        case kTallMultiline: return tallMultilineBoxes[index];
        default: return nullptr;
    }
}

// Ties property numbers to pool boxes, and is meant to run once, after the pools are filled: a
// second run would add this listener and the child components again.
void KObjectPropertyDisplay::kbuildBoxes()
{
    const auto& texts = inspectorTexts();
    // Next free position in each pool. Properties take boxes in number order, so the third
    // property of the string kind gets stringBoxes[2].
    std::array<int, kNumKinds> nextBox {};

    sectionHeight.fill (0);
    sectionShown.fill (false);
    propertyShown.fill (false);
    for (auto& list : sectionBoxes)
        list.clear();
    for (auto& list : sectionNumbers)
        list.clear();

    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
    {
        const auto& kind = KPropertyTable::gPropertyKinds[(size_t) n];
        const int k = kind.boxKind;
        const int section = kind.section;

        rowTop[(size_t) n] = -1;

        // A table row with a kind or section out of range gets no box and does not enter a
        // section's list. The layout therefore never touches it, and its label stays hidden as the
        // constructor added it.
        if (k < 0 || k >= kNumKinds || section < 0 || section >= KPropertyTable::kNumSections)
        {
            boxIndex[(size_t) n] = -1;
            rowHeight[(size_t) n] = 0;
            KUtility::KwriteLog (K_LOG_ERROR, "XObjectPropertyDisplay::XObjectPropertyDisplay: Unknown property editor");
            continue;
        }

        rowHeight[(size_t) n] = KPropertyTable::kRowHeights[(size_t) k];
        boxIndex[(size_t) n] = nextBox[(size_t) k]++;
        auto* box = KgetPoolBox (k, boxIndex[(size_t) n]);
        if (box == nullptr)
        {
            // More properties of a kind than boxes in its pool: the property goes without.
            boxIndex[(size_t) n] = -1;
            rowHeight[(size_t) n] = 0;
            KUtility::KwriteLog (K_LOG_ERROR, "XObjectPropertyDisplay::XObjectPropertyDisplay: Unknown property editor");
            continue;
        }

        // Settings that stay with the box for good, because it serves this one property. Fixed
        // choices are loaded here once; lists that depend on the selection are loaded in
        // KbuildPropertyBox instead.
        if ((k == kNumberCombo || k == kStringCombo) && kind.fixedChoices)
            static_cast<KBaseComboBox*> (box)->KsetItemList (texts.choiceTexts[(size_t) n], texts.choiceValues[(size_t) n]);
        else if (k == kActionList)
            static_cast<KBaseActionList*> (box)->KprotectLastEntry();
        else if (k == kFile && n == KPropertyTable::kImageFileNameProperty)
            static_cast<KFileSelectionBox*> (box)->KsetFilePattern (KFileSelectionBox::kPNGFilePattern);
        else if (k == kPercentageBar)
            static_cast<KBasePercentageBar*> (box)->KsetRange (KPropertyTable::kWarningLevel, KPropertyTable::kAlarmLevel);
        else if (k == kString && KPropertyTable::KisPasswordProperty (n))
            static_cast<KStringInputTextBox*> (box)->KgetEditor().setPasswordCharacter (kPasswordCharacter);

        // The extra 2 is the gap below a row, the same as in KlayoutPropertyBoxes. This sum covers
        // all rows of the section and lasts until the first layout, which counts only the shown
        // ones.
        sectionHeight[(size_t) section] += rowHeight[(size_t) n] + 2;
        sectionBoxes[(size_t) section].add (box);
        // Numbers are appended in rising order, and this order is the order of the rows on screen.
        sectionNumbers[(size_t) section].add (n);
        box->KaddListener (this);
        box->KsetPropertyID (n);
        addChildComponent (box->KgetComponent());
        box->KsetVisible (false);
    }

    // The boxes of the kinds that edit no property are made and kept hidden all the same.
    for (int k = 0; k < kNumKinds; ++k)
        for (int i = nextBox[(size_t) k]; i < KPropertyTable::kBoxPoolSizes[(size_t) k]; ++i)
            if (auto* box = KgetPoolBox (k, i))
            {
                addChildComponent (box->KgetComponent());
                box->KsetVisible (false);
            }
}

//==============================================================================
KPropertyInputBox* KObjectPropertyDisplay::KgetPropertyBox (int propertyNumber) const
{
    // Null for a number out of range and for a property that kbuildBoxes left without a box, so
    // callers that have not checked boxIndex must test the result.
    if (! isValidNumber (propertyNumber) || boxIndex[(size_t) propertyNumber] < 0)
        return nullptr;

    return KgetPoolBox (KPropertyTable::gPropertyKinds[(size_t) propertyNumber].boxKind, boxIndex[(size_t) propertyNumber]);
}

juce::Label* KObjectPropertyDisplay::KgetLabel (int propertyNumber)
{
    return isValidNumber (propertyNumber) ? &labels[(size_t) propertyNumber] : nullptr;
}

bool KObjectPropertyDisplay::KisPropertyShown (int propertyNumber) const noexcept
{
    return isValidNumber (propertyNumber) && propertyShown[(size_t) propertyNumber];
}

bool KObjectPropertyDisplay::KisSectionShown (int section) const noexcept
{
    return section >= 0 && section < KPropertyTable::kNumSections && sectionShown[(size_t) section];
}

int KObjectPropertyDisplay::KgetRowTop (int propertyNumber) const noexcept
{
    // -1 also for a valid property whose row is hidden at the moment, as khideRow resets it.
    return isValidNumber (propertyNumber) ? rowTop[(size_t) propertyNumber] : -1;
}

int KObjectPropertyDisplay::KgetRowHeight (int propertyNumber) const noexcept
{
    return isValidNumber (propertyNumber) ? rowHeight[(size_t) propertyNumber] : 0;
}

int KObjectPropertyDisplay::KgetSectionHeight (int section) const noexcept
{
    return section >= 0 && section < KPropertyTable::kNumSections ? sectionHeight[(size_t) section] : 0;
}

int KObjectPropertyDisplay::KgetLabelWidth() const noexcept
{
    // A third of the width less 12, held between 40 and 100. A width of 300 gives 288 / 3 = 96;
    // from 312 upwards the label stays at 100 and the extra width goes to the box.
    return juce::jlimit (40, 100, (width - 12) / 3);
}

//==============================================================================
void KObjectPropertyDisplay::KsetDisplaySize (int newWidth, int newVisibleHeight)
{
    // Both sizes are stored before the layout, which needs the width for the rows and the visible
    // height to choose the content width. The values in the boxes are not read again.
    visibleHeight = newVisibleHeight;
    width = std::max (newWidth, kMinimumWidth);
    KlayoutPropertyBoxes();
}

void KObjectPropertyDisplay::KshowComponentProperties (KBaseContainer* newContainer, const juce::Array<KBaseObject*>& components,
                                                       bool newEditFlag, bool newEditableFlag)
{
    kshow (Selection::components, newContainer, components, nullptr, newEditFlag, newEditableFlag);
}

void KObjectPropertyDisplay::KshowLinkProperties (KBaseContainer* newContainer, const juce::Array<KBaseObject*>& links,
                                                  bool newEditFlag, bool newEditableFlag)
{
    kshow (Selection::links, newContainer, links, nullptr, newEditFlag, newEditableFlag);
}

void KObjectPropertyDisplay::KshowIOProperties (KBaseContainer* newContainer, const juce::Array<KBaseObject*>& points,
                                                bool newEditFlag, bool newEditableFlag)
{
    kshow (Selection::ioPoints, newContainer, points, nullptr, newEditFlag, newEditableFlag);
}

void KObjectPropertyDisplay::KshowObjectProperties (KBaseContainer* newContainer, KBaseObject* editor,
                                                    bool newEditFlag, bool newEditableFlag)
{
    kshow (Selection::object, newContainer, {}, editor, newEditFlag, newEditableFlag);
}

// The common path of the four show calls. A call with the same selection skips the commit but
// still takes over the edit flags and reads the values afresh. For a different selection the
// commit must come first, while the members still name the objects the text was typed for.
void KObjectPropertyDisplay::kshow (Selection kind, KBaseContainer* newContainer, const juce::Array<KBaseObject*>& objects,
                                    KBaseObject* object, bool newEditFlag, bool newEditableFlag)
{
    if (kind != shownKind || newContainer != container || object != shownObject || objects != kshownObjects())
    {
        // A committed write that deleted something shown may have deleted what was to be shown
        // next as well: the inspector then stays with what it shows when its objects go.
        const int committedShowing = showing;
        kcommitTypedEdit();
        if (showing != committedShowing)
            return;
    }

    container = newContainer;
    // Null when the container does not support undo; edits are then written without undo records.
    undoContainer = dynamic_cast<KUndoableContainer*> (newContainer);
    editFlag = newEditFlag;
    editableFlag = newEditableFlag;

    // All lists are emptied before one is filled, so at most one holds objects.
    // KpropertyValueChanged depends on this when it picks its target by the first list that is not
    // empty.
    shownKind = kind;
    selectedComponents.clear();
    selectedLinks.clear();
    selectedIOPoints.clear();
    shownObject = nullptr;

    switch (kind)
    {
        case Selection::components: selectedComponents = objects; break;
        case Selection::links: selectedLinks = objects; break;
        case Selection::ioPoints: selectedIOPoints = objects; break;
        case Selection::object: shownObject = object; break;
    }

    // Advanced after the commit and before anything is read, so an edit still running further up
    // the call stack stops using the old objects.
    ++showing;
    shownWatch.Kclear();
    for (auto* shown : objects)
        shownWatch.Kwatch (shown);
    shownWatch.Kwatch (object);
    shownWatch.Kwatch (newContainer);

    // The order matters: the marks are cleared so nothing of the old selection remains, the
    // objects then fill the empty list, and the boxes are built from the result.
    kclearMarks();
    kreadSelection();
    KrebuildPropertyBoxes();
}

// Reads the same selection again. The counter showing does not advance, so an edit in progress
// carries on, and text typed but not committed is not written first.
void KObjectPropertyDisplay::KrefreshShownProperties()
{
    kclearMarks();
    kreadSelection();
    KrebuildPropertyBoxes();
}

const juce::Array<KBaseObject*>& KObjectPropertyDisplay::kshownObjects() const noexcept
{
    // For a single object this returns selectedComponents, which kshow has left empty. It
    // therefore equals the empty list that KshowObjectProperties passes, and the comparison in
    // kshow rests on the object pointer.
    switch (shownKind)
    {
        case Selection::links: return selectedLinks;
        case Selection::ioPoints: return selectedIOPoints;
        case Selection::components:
        case Selection::object: break;
    }
    return selectedComponents;
}

void KObjectPropertyDisplay::kcommitTypedEdit()
{
    // The click that selects something else takes the keyboard from the box before the
    // inspector turns to the next selection, and the box hears of it only later, when it would
    // show that selection's value: what was typed is written now, to what it was typed for.
    const auto commitIn = [] (auto& boxes)
    {
        for (auto* box : boxes)
            if (box->KhasUncommittedEdit())
                box->KcommitEdit();
    };
    // These are the kinds that can hold typed text not yet written. A commit may rebuild or empty
    // the inspector while the loops run; they still hold, since a rebuild hides and refills boxes
    // without changing the pools.
    commitIn (stringBoxes);
    commitIn (multilineBoxes);
    commitIn (tallMultilineBoxes);
    commitIn (int32Boxes);
    commitIn (int64Boxes);
}

// Empties the inspector without calling into the objects it showed and without committing typed
// text, as there may be nothing left to write to.
void KObjectPropertyDisplay::kforgetShown()
{
    ++showing;
    shownWatch.Kclear();
    selectedComponents.clear();
    selectedLinks.clear();
    selectedIOPoints.clear();
    shownObject = nullptr;
    container = nullptr;
    // KpropertyValueChanged compares its saved pointer with this one before it closes the undo
    // group, so the null keeps it from calling a container that has gone.
    undoContainer = nullptr;
    // Off screen (what went was deleted under a hidden view) a box that hides cannot hand its
    // focus to the inspector: it lets it go first.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && ! isShowing() && isParentOf (focused))
        focused->giveAwayKeyboardFocus();
    // With the list cleared and nothing read, no slot is set: the rebuild hides the rows and the
    // content height becomes 0.
    kclearMarks();
    KrebuildPropertyBoxes();
}

void KObjectPropertyDisplay::kclearMarks()
{
    // The action list points into a slot's value, which the reads below replace.
    for (auto* list : actionLists)
        list->KshowMixedValue();

    propertyList.KclearProperties();
    // KrebuildPropertyBoxes switches sections on but never off, so without this reset a section
    // from the previous selection would keep its frame.
    sectionShown.fill (false);
    propertyShown.fill (false);
}

// Lets one object add its properties to the shared list. The list is not cleared between objects,
// so a slot gathers what several selected objects report; a null object adds nothing.
void KObjectPropertyDisplay::kreadObject (KBaseObject* object)
{
    if (object != nullptr)
        object->KgetPropertyData (propertyList, editFlag, editableFlag);
}

void KObjectPropertyDisplay::kreadSelection()
{
    switch (shownKind)
    {
        case Selection::components:
            for (auto* object : selectedComponents)
                kreadObject (object);
            break;

        case Selection::links:
            for (auto* object : selectedLinks)
                kreadObject (object);
            break;

        case Selection::ioPoints:
            for (auto* object : selectedIOPoints)
                kreadObject (object);
            break;

        case Selection::object:
            kreadObject (shownObject);
            break;
    }
}

//==============================================================================
void KObjectPropertyDisplay::KrebuildPropertyBoxes()
{
    // Turns the property list into rows. A property needs both a set slot and a box, and one such
    // property is enough to show its section.
    for (int n = 0; n < KPropertyTable::kNumProperties; ++n)
    {
        const auto& slot = propertyList[n];
        if (slot.set && boxIndex[(size_t) n] >= 0)
        {
            propertyShown[(size_t) n] = true;
            sectionShown[(size_t) KPropertyTable::gPropertyKinds[(size_t) n].section] = true;
            KbuildPropertyBox (n, slot);
        }
        else
        {
            propertyShown[(size_t) n] = false;
        }
    }

    // The layout comes after the boxes are filled, because filling an action list changes its row
    // height.
    KlayoutPropertyBoxes();
    repaint();
}

void KObjectPropertyDisplay::KbuildPropertyBox (int propertyNumber, const KObjectPropertyAccumulator& slot)
{
    auto* box = KgetPropertyBox (propertyNumber);
    if (box == nullptr)
        return;

    const auto& kind = KPropertyTable::gPropertyKinds[(size_t) propertyNumber];
    // Read-only always disables the box. With several objects selected the property must also
    // allow a common edit: without multiEdit, a box that is enabled for one component is disabled
    // for three.
    const bool enabled = ! slot.readOnly && (! slot.several || kind.multiEdit);

    box->KsetEnabled (enabled);
    box->KsetSelectionState (slot.several, slot.same);

    const auto& value = slot.value;
    const int index = boxIndex[(size_t) propertyNumber];

    switch (kind.boxKind)
    {
        case kString:
            stringBoxes[index]->KsetValue (value.toString());
            break;
        case kMultiline:
            multilineBoxes[index]->KsetValue (value.toString());
            break;
        case kTallMultiline:
            tallMultilineBoxes[index]->KsetValue (value.toString());
            break;
        case kDate:
            dateBoxes[index]->KsetValue (value.toString());
            break;
        case kTime:
            timeBoxes[index]->KsetValue (value.toString());
            break;
        case kInt32:
            int32Boxes[index]->KsetValue ((juce::int32) (int) value);
            break;
        case kInt64:
            int64Boxes[index]->KsetValue ((juce::int64) value);
            break;
        case kColour:
            colourBoxes[index]->KsetColourValue (value.toString());
            break;
        case kNumberCombo:
            // Choices that depend on the selection are replaced before the value is set, so the
            // value meets the list it belongs to.
            if (! kind.fixedChoices)
                numberComboBoxes[index]->KsetItemList (slot.choiceTexts, slot.choiceValues);
            numberComboBoxes[index]->KsetValue ((juce::int32) (int) value);
            break;
        case kStringCombo:
            if (! kind.fixedChoices)
                stringComboBoxes[index]->KsetItemList (slot.choiceTexts, slot.choiceValues);
            stringComboBoxes[index]->KsetValue (value.toString());
            break;
        case kBooleanCombo:
            booleanComboBoxes[index]->KsetValue ((bool) value);
            break;
        case kCheckBox:
            checkBoxes[index]->KsetValue ((bool) value);
            break;
        case kFile:
            fileBoxes[index]->KsetValue (value.toString());
            break;
        case kActionButton:
            actionButtons[index]->KsetValue (value.toString());
            break;
        case kActionList:
        {
            // Null when the value is not an array, which counts as no entries. Otherwise the
            // action list keeps pointing into the slot's value, so the slot must not change until
            // KshowMixedValue has made the list let go.
            const auto* entries = value.getArray();
            actionLists[index]->KsetValue (entries);
            const int count = entries != nullptr ? entries->size() : 0;
            // The action list is the one kind whose row height follows its content; the other
            // heights stay as kbuildBoxes set them.
            rowHeight[(size_t) propertyNumber] = KPropertyTable::KgetActionListHeight (count);
            break;
        }
        case kPercentageBar:
            percentageBars[index]->KsetValue ((double) value);
            break;
        default:
            KUtility::KwriteLog (K_LOG_ERROR, "KObjectPropertyDisplay::KObjectPropertyDisplay: Unknown property type");
            break;
    }
}

// Hides box and label together and marks the row as having no position. The number is not
// range-checked for the label, so it has to come from a section's list.
void KObjectPropertyDisplay::khideRow (int propertyNumber)
{
    if (auto* box = KgetPropertyBox (propertyNumber))
        box->KsetVisible (false);
    labels[(size_t) propertyNumber].setVisible (false);
    rowTop[(size_t) propertyNumber] = -1;
}

// Stacks the shown rows and sizes the inspector to fit. With two rows of height 20 in the first
// section, they sit at 20 and 42, the section height is 44, and top moves from 64 to 94 for the
// first row of the next section. The heights left in sectionHeight are what paint draws its frames
// from.
void KObjectPropertyDisplay::KlayoutPropertyBoxes()
{
    const int labelWidth = KgetLabelWidth();
    int top = 20;

    for (int section = 0; section < KPropertyTable::kNumSections; ++section)
    {
        sectionHeight[(size_t) section] = 0;
        const auto& numbers = sectionNumbers[(size_t) section];

        if (! sectionShown[(size_t) section])
        {
            for (int n : numbers)
                khideRow (n);
            continue;
        }

        for (int n : numbers)
        {
            if (! propertyShown[(size_t) n])
            {
                khideRow (n);
                continue;
            }

            // Not tested for null, because KrebuildPropertyBoxes marks a property as shown only
            // when it has a box.
            auto* box = KgetPropertyBox (n);
            const int height = rowHeight[(size_t) n];

            // An action list spans the row from the left, below its label's column, while other
            // boxes start where the label ends. Both end at the same edge: at width 300 the list
            // covers 10 to 278, and a box starts at 121 and is 157 wide, also ending at 278.
            if (KPropertyTable::gPropertyKinds[(size_t) n].boxKind == kActionList)
                box->KsetBounds (10, top, width - 32, height);
            else
                box->KsetBounds (labelWidth + 25, top, width - labelWidth - 47, height);

            box->KsetVisible (true);
            rowTop[(size_t) n] = top;

            auto& label = labels[(size_t) n];
            label.setBounds (5, top, labelWidth + 20, 18);
            label.setVisible (true);

            top += height + 2;
            sectionHeight[(size_t) section] += height + 2;
        }

        top += 30;
    }

    // Takes back most of the 30 added after the last section, leaving just enough for its frame: a
    // top of 94 gives 72, with the frame's lower edge at 71. With no section shown, 20 - 22 is
    // negative and the height is 0.
    const int contentHeight = top - 22 >= 20 ? top - 22 : 0;
    // Content taller than the visible height gives up 12 pixels of width. The rows are measured
    // from the full width and end 22 short of it, so they fit either way and do not shift.
    const int contentWidth = contentHeight > visibleHeight ? width - 12 : width;
    setBounds (0, 0, contentWidth, contentHeight);
}

void KObjectPropertyDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
    g.setFont (11.0f);

    const auto& texts = inspectorTexts();
    const int w = getWidth();
    // This walk must keep step with KlayoutPropertyBoxes. The frame starts 17 above the first row,
    // at 3 against 20, and both advance by the section height plus 30: after a section of height
    // 44 the next frame is at 77 and its first row at 94.
    int t = 3;

    for (int section = 0; section < KPropertyTable::kNumSections; ++section)
    {
        if (! sectionShown[(size_t) section])
            continue;

        const int height = sectionHeight[(size_t) section];
        g.setColour (juce::Colour (kSectionFrameColour));
        g.drawRoundedRectangle (juce::Rectangle<int> (5, t, w - 10, height + 24).toFloat(), 5.0f, 2.0f);
        g.setColour (juce::Colour (kSectionTitleColour));
        g.drawText (texts.sectionTitles[(size_t) section], juce::Rectangle<int> (10, t + 3, w - 10, 15),
                    juce::Justification::centredLeft, true);
        t += height + 30;
    }
}

//==============================================================================
void KObjectPropertyDisplay::kwriteObject (KBaseObject* object, int propertyID, const juce::var& value)
{
    // Writes one value and then reads the object's properties again, so the boxes show what the
    // object made of the value and any other property that changed with it.
    if (object == nullptr)
        return;

    // The object may be gone once the write returns, so the counter is compared before the pointer
    // is used again.
    const int writtenShowing = showing;
    object->KsetPropertyData (propertyID, value);
    // A write that replaced or deleted what is shown leaves nothing here to read back.
    if (showing == writtenShowing)
        kreadObject (object);
}

// Handles an edit from a box: opens an undo group, writes the value to each shown object with its
// undo record, closes the group and rebuilds the rows. One edit of several objects thus forms a
// single group.
void KObjectPropertyDisplay::KpropertyValueChanged (int propertyID, const juce::var& value)
{
    // What the edit writes to may be replaced or deleted by a write (an object that rebuilds
    // its views, a container that goes): the edit then ends there.
    const int editedShowing = showing;
    const auto stillShown = [this, editedShowing] { return showing == editedShowing; };
    // A copy, since a write can reset or replace the member; the group must be closed on the
    // container it was opened on.
    auto* undo = undoContainer;

    if (undo != nullptr)
        undo->KbeginUndoGroup();

    // Cleared once before the first write, because the read after each write adds to the list.
    // Clearing between objects would leave the values of the last one alone.
    kclearMarks();

    // The array is taken by value: a write that changes the selection empties the member list, and
    // a reference to it would change under the loop.
    const auto writeAll = [&] (const juce::Array<KBaseObject*> objects, bool recordOwner)
    {
        for (auto* object : objects)
        {
            if (! stillShown())
                return;
            if (object == nullptr)
                continue;

            if (undo != nullptr)
            {
                // The record is pushed before the write, so it is made while the model still has
                // its old value. For IO points it is made of the holder, so two points of one
                // component push that component twice.
                auto* model = modelOf (object);
                if (recordOwner && model != nullptr)
                    model = holderOf (*model);
                if (model != nullptr)
                    undo->KpushUndoBuffer (KUndoRecorder::kObjectModified, model);
            }

            kwriteObject (object, propertyID, value);
        }
    };

    // At most one list holds objects, so the order of the tests does not matter. With the lists
    // empty the value goes to the shown object, or failing that to the container if it is a
    // KBaseObject; neither path pushes an undo record, though the group is still opened and
    // closed.
    if (! selectedComponents.isEmpty())
        writeAll (selectedComponents, false);
    else if (! selectedLinks.isEmpty())
        writeAll (selectedLinks, false);
    else if (! selectedIOPoints.isEmpty())
        writeAll (selectedIOPoints, true);
    else if (shownObject != nullptr)
        kwriteObject (shownObject, propertyID, value);
    else
        kwriteObject (dynamic_cast<KBaseObject*> (container), propertyID, value);

    // The group is closed on the container as long as the inspector still knows it alive.
    if (undo != nullptr && undo == undoContainer)
        undo->KendUndoGroup();

    // Needed even if the edit ended early, because the marks were cleared above. If a write has
    // brought in another selection, the list already holds that selection's values and the rows
    // are built from them.
    KrebuildPropertyBoxes();
}
