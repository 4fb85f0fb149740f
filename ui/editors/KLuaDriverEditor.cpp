/*
 * Shows a Lua driver container as a form of text fields, channel counts and one row of controls
 * for each device parameter. A text edit, or an added or removed parameter, is written to the
 * driver, and KrefreshFromDriver then reloads the controls from it, so that the form shows what
 * the driver holds. The updating flag keeps a text box that loses its focus during this from
 * committing again. The row controls sit in parallel arrays under the parameter's index; numRows,
 * the count last shown, feeds the page height.
 */
#include "ui/editors/KLuaDriverEditor.h"

#include "definitions/KLuaDeviceDriverDefinitionLibrary.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolParameter.h"
#include "dsp/KUniqueName.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "project/KLuaDriverContainer.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    // Rows of the interface text table.
    constexpr int kDriverTextManufacturer = 24;
    constexpr int kDriverTextDelete = 89;
    constexpr int kDriverTextName = 114;
    constexpr int kDriverTextNumInputs = 122;
    constexpr int kDriverTextNumOutputs = 123;
    constexpr int kDriverTextDeviceName = 188;
    constexpr int kDriverTextAuthor = 401;
    constexpr int kDriverTextDescription = 405;
    constexpr int kDriverTextNumDanteInputs = 900;
    constexpr int kDriverTextDriverEditor = 909;
    constexpr int kDriverTextDriverID = 910;
    constexpr int kDriverTextDriverVersion = 911;
    constexpr int kDriverTextDeviceType = 912;
    constexpr int kDriverTextDeviceParameters = 913;
    constexpr int kDriverTextDefaultValue = 914;
    constexpr int kDriverTextDataType = 915;
    constexpr int kDriverTextAddParameter = 916;
    constexpr int kDriverTextNoParameters = 924;
    constexpr int kDriverTextNumDanteOutputs = 926;
    constexpr int kDriverTextCreateDate = 935;
    constexpr int kDriverTextModifiedDate = 936;

    /** The field rows of the page, top to bottom: their label and top edge. */
    struct DriverFieldRow
    {
        int textRow;
        int top;
    };
    // The constructor makes one label for each entry, and klayout pairs the entries by position
    // with its own list of value controls. A row added or moved here needs the same change there.
    constexpr DriverFieldRow driverFieldRows[] = {
        { kDriverTextDriverID, 40 },      { kDriverTextDeviceName, 65 },     { kDriverTextDescription, 90 },   { kDriverTextManufacturer, 115 },
        { kDriverTextDeviceType, 140 },   { kDriverTextDriverVersion, 165 }, { kDriverTextAuthor, 190 },       { kDriverTextCreateDate, 215 },
        { kDriverTextModifiedDate, 240 }, { kDriverTextNumInputs, 290 },     { kDriverTextNumOutputs, 315 },   { kDriverTextNumDanteInputs, 340 },
        { kDriverTextNumDanteOutputs, 365 },
    };
    constexpr int kDriverNumFieldRows = (int) (sizeof (driverFieldRows) / sizeof (driverFieldRows[0]));

    /** The data types a parameter may take, as its type box offers them (item ID = type + 1). */
    struct DriverDataTypeItem
    {
        const char* text;
        int dataType;
    };
    constexpr DriverDataTypeItem driverDataTypeItems[] = {
        { "Binary (Hex - 'ff ff')", K_GENERIC_DATA_BINARY },
        { "Numeric", K_GENERIC_DATA_DOUBLE },
        { "Boolean (0/1)", K_GENERIC_DATA_BOOLEAN },
        { "String", K_GENERIC_DATA_STRING },
    };

    constexpr int kDriverMaximumChannelCount = 31;
    constexpr int kDriverMinimumWidth = 600;
    constexpr int kDriverMinimumHeight = 800;
    constexpr int kDriverRowHeight = 25;
    constexpr int kDriverRowsTop = 460;
    constexpr int kDriverHeightBesideRows = 280;

    void setUpDriverLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (fontHeight));
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, juce::Colour (KLuaDriverEditor::kLabelColour));
        label.setInterceptsMouseClicks (false, false);
    }

    void setUpDriverTextBox (juce::TextEditor& box, juce::TextEditor::Listener* listener)
    {
        box.setFont (juce::Font (gFontHeight15));
        // A 20-pixel row: the text sits in its middle, not on its floor.
        box.setJustification (juce::Justification::centredLeft);
        // The destructor or kdeleteRowsFrom takes the listener off again before a box is deleted;
        // a new group of text boxes needs the same treatment.
        box.addListener (listener);
    }
}

KLuaDriverEditor::KLuaDriverEditor (KBaseContainer* container) : KBaseEditor (container)
{
    KsetCustomBackground (true, juce::Colour (kBackgroundColour));
    KsetTiledBackground (false, false);

    setUpDriverLabel (titleLabel, KUtility::KgetLocalizedText (kDriverTextDriverEditor), gFontHeight18, juce::Justification::centred);
    addAndMakeVisible (titleLabel);
    for (const auto& row : driverFieldRows)
    {
        auto* label = fieldLabels.add (new juce::Label());
        setUpDriverLabel (*label, KUtility::KgetLocalizedText (row.textRow), gFontHeight15, juce::Justification::centredRight);
        addAndMakeVisible (label);
    }
    for (auto* label : { &idLabel, &creationDateLabel, &modificationDateLabel })
    {
        setUpDriverLabel (*label, {}, gFontHeight15, juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }
    // The boxes are used by field constant, as in textBoxes[nameField], so a box's place in the
    // array is its identity, and kcommitField finds the field from it.
    for (int i = 0; i < numTextFields; ++i)
    {
        auto* box = textBoxes.add (new juce::TextEditor());
        setUpDriverTextBox (*box, this);
        addAndMakeVisible (box);
    }
    for (int i = 0; i < numCounts; ++i)
    {
        auto* box = countBoxes.add (new juce::ComboBox());
        // A combo box keeps ID 0 for no selection, so a count is stored as count + 1: the 32 items
        // run from count 0 with ID 1 to count 31 with ID 32.
        for (int count = 0; count <= kDriverMaximumChannelCount; ++count)
            box->addItem (juce::String (count), count + 1);
        box->setSelectedId (1, juce::dontSendNotification);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    setUpDriverLabel (sectionLabel, KUtility::KgetLocalizedText (kDriverTextDeviceParameters), gFontHeight15, juce::Justification::centred);
    setUpDriverLabel (nameColumnLabel, KUtility::KgetLocalizedText (kDriverTextName), gFontHeight15, juce::Justification::centredLeft);
    setUpDriverLabel (defaultColumnLabel, KUtility::KgetLocalizedText (kDriverTextDefaultValue), gFontHeight15, juce::Justification::centredLeft);
    setUpDriverLabel (typeColumnLabel, KUtility::KgetLocalizedText (kDriverTextDataType), gFontHeight15, juce::Justification::centredLeft);
    for (auto* label : { &sectionLabel, &nameColumnLabel, &defaultColumnLabel, &typeColumnLabel })
        addAndMakeVisible (label);

    addButton.setButtonText (KUtility::KgetLocalizedText (kDriverTextAddParameter));
    addButton.addListener (this);
    addAndMakeVisible (addButton);

    // KrefreshFromDriver applies the mode only when the number of rows changes, and returns early
    // without a driver; this call gives the fixed controls their state and bounds in those cases
    // too.
    KupdateModeControls();
    KrefreshFromDriver();
}

KLuaDriverEditor::~KLuaDriverEditor()
{
    // No commit may run while the boxes go (a focused box reports its focus as lost).
    updating = true;
    // The scoped setter in there restores the value it found, which is true by now, so the guard
    // still holds while the fixed boxes go.
    kdeleteRowsFrom (0);
    for (auto* box : textBoxes)
        box->removeListener (this);
}

// Null when there is no container or it is not a Lua driver. Callers test for that and return,
// which leaves the form on show but without effect.
KLuaDriverContainer* KLuaDriverEditor::kgetDriver() const
{
    return dynamic_cast<KLuaDriverContainer*> (KgetBoundContainer());
}

int KLuaDriverEditor::KgetMargin() const noexcept
{
    // A page 1000 pixels wide gets (1000 - 600) / 2 = 200 on either side, which centres a form of
    // 600; at 600 or less the margin is 10.
    return getWidth() > kDriverMinimumWidth ? (getWidth() - kDriverMinimumWidth) / 2 : 10;
}

//==============================================================================
void KLuaDriverEditor::KrefreshFromDriver()
{
    auto* driver = kgetDriver();
    if (driver == nullptr)
        return;

    const auto& definition = driver->KgetDriverDefinition();
    idLabel.setText (juce::String (definition.KgetID()), juce::dontSendNotification);
    // The false argument keeps setText from sending a change message: a refresh only mirrors the
    // driver and must not pass for typing.
    textBoxes[nameField]->setText (driver->KgetDriverName(), false);
    textBoxes[descriptionField]->setText (driver->KgetDriverDescription(), false);
    textBoxes[manufacturerField]->setText (driver->KgetDriverManufacturer(), false);
    textBoxes[deviceTypeField]->setText (driver->KgetDriverCategory2(), false);
    textBoxes[versionField]->setText (driver->KgetDriverVersion(), false);
    textBoxes[authorField]->setText (driver->KgetDriverAuthor(), false);
    creationDateLabel.setText (driver->KgetDriverCreationDate(), juce::dontSendNotification);
    modificationDateLabel.setText (driver->KgetDriverModificationDate(), juce::dontSendNotification);

    // A count above 31 has no item, so its box shows empty; no notification is sent, and the
    // driver keeps its value.
    countBoxes[inputCount]->setSelectedId (driver->KgetNumInputs() + 1, juce::dontSendNotification);
    countBoxes[outputCount]->setSelectedId (driver->KgetNumOutputs() + 1, juce::dontSendNotification);
    countBoxes[danteInputCount]->setSelectedId (driver->KgetNumNetworkInputs() + 1, juce::dontSendNotification);
    countBoxes[danteOutputCount]->setSelectedId (driver->KgetNumNetworkOutputs() + 1, juce::dontSendNotification);

    // The loop relies on the driver having a parameter at each index below this count.
    const int newCount = driver->KgetNumDriverParameters();
    for (int row = 0; row < newCount; ++row)
    {
        // Controls that exist are reused, which matters because a refresh can run inside a
        // callback of one of these very text boxes.
        kmakeRow (row);
        const auto* parameter = driver->KgetDriverParameter (row);
        rowNumbers[row]->setText (juce::String (row + 1), juce::dontSendNotification);
        rowNames[row]->setText (parameter->KgetName(), false);
        rowDefaults[row]->setText (parameter->KgetDefault(), false);
        // An ID the box does not offer leaves it empty.
        rowTypes[row]->setSelectedId (parameter->KgetDataType() + 1, juce::dontSendNotification);
    }
    // When five parameters become three, the controls at indexes 3 and 4 go, and the first three
    // rows have just been filled with the remaining parameters.
    kdeleteRowsFrom (newCount);

    // New rows have neither bounds nor the colours of the mode until KupdateModeControls runs.
    // With an unchanged count the existing rows keep theirs.
    if (newCount != numRows)
    {
        numRows = newCount;
        KupdateModeControls();
    }
}

// Makes whichever controls of the row are missing, so a call for a complete row changes nothing.
// The arrays return null past their end, which is how a missing control shows. There set() merely
// appends, so rows must be made in ascending order for index and row to agree.
void KLuaDriverEditor::kmakeRow (int row)
{
    if (rowNumbers[row] == nullptr)
    {
        auto* label = rowNumbers.set (row, new juce::Label());
        label->setJustificationType (juce::Justification::centredRight);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
    for (auto* boxes : { &rowNames, &rowDefaults })
        if ((*boxes)[row] == nullptr)
        {
            auto* box = boxes->set (row, new juce::TextEditor());
            setUpDriverTextBox (*box, this);
            addAndMakeVisible (box);
        }
    if (rowTypes[row] == nullptr)
    {
        auto* box = rowTypes.set (row, new juce::ComboBox());
        for (const auto& item : driverDataTypeItems)
            box->addItem (item.text, item.dataType + 1);
        box->addListener (this);
        addAndMakeVisible (box);
    }
    if (rowDeletes[row] == nullptr)
    {
        auto* button = rowDeletes.set (row, new juce::TextButton (KUtility::KgetLocalizedText (kDriverTextDelete)));
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (kButtonColour));
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

// Deletes the controls of this row and of those after it; 0 empties the table. The listeners come
// off first, and the backward loops make no pass when an array is already short enough.
void KLuaDriverEditor::kdeleteRowsFrom (int row)
{
    // A box that goes while it has the focus reports the loss; no commit may follow.
    const juce::ScopedValueSetter<bool> whileDeleting (updating, true);
    for (auto* boxes : { &rowNames, &rowDefaults })
        for (int i = boxes->size(); --i >= row;)
            if (auto* box = (*boxes)[i])
                box->removeListener (this);
    for (int i = rowTypes.size(); --i >= row;)
        if (auto* box = rowTypes[i])
            box->removeListener (this);
    for (int i = rowDeletes.size(); --i >= row;)
        if (auto* button = rowDeletes[i])
            button->removeListener (this);

    // The second argument is a number of elements, not an end index. The whole size may exceed
    // what is left after row, and the array clips it: five entries cut from row 3 lose indexes 3
    // and 4.
    rowNumbers.removeRange (row, rowNumbers.size());
    rowNames.removeRange (row, rowNames.size());
    rowDefaults.removeRange (row, rowDefaults.size());
    rowTypes.removeRange (row, rowTypes.size());
    rowDeletes.removeRange (row, rowDeletes.size());
}

void KLuaDriverEditor::KsetDisplayMode (int mode)
{
    KBaseEditor::KsetDisplayMode (mode);
    // Mode 0 is the one that permits editing; any other value makes the form read-only.
    designMode = mode == 0;
    KupdateModeControls();
}

// Disabling the controls is what stops edits outside design mode, since the commit and button
// handlers do not test designMode. A new control that edits the driver has to be added here.
void KLuaDriverEditor::KupdateModeControls()
{
    const auto boxColour = juce::Colour (designMode ? kEditableColour : kReadOnlyColour);
    auto setUpBox = [&] (juce::TextEditor* box)
    {
        if (box == nullptr)
            return;
        box->setEnabled (designMode);
        box->setColour (juce::TextEditor::backgroundColourId, boxColour);
    };
    for (auto* box : textBoxes)
        setUpBox (box);
    for (auto* box : rowNames)
        setUpBox (box);
    for (auto* box : rowDefaults)
        setUpBox (box);

    for (auto* box : countBoxes)
        box->setEnabled (designMode);
    addButton.setEnabled (designMode);
    for (auto* box : rowTypes)
        if (box != nullptr)
            box->setEnabled (designMode);
    for (auto* button : rowDeletes)
        if (button != nullptr)
            button->setEnabled (designMode);

    // Comes last so that rows just made by KrefreshFromDriver get their bounds as well.
    klayout();
}

void KLuaDriverEditor::KsetAvailableSize (int width, int height)
{
    if (kgetDriver() == nullptr)
        return;
    // Part of the offered room is held back: 1000 x 900 leaves 980 x 840. The values are stored,
    // because adding or removing a parameter sizes the page again without a new offer.
    availableWidth = width - 20;
    availableHeight = height - 60;
    KupdateEditorSize();
}

void KLuaDriverEditor::KupdateEditorSize()
{
    auto* driver = kgetDriver();
    if (driver == nullptr)
        return;
    // With few parameters, 980 x 840 is taken as it is, while 500 x 700 is raised to 600 x 800.
    editorWidth = juce::jmax (availableWidth, kDriverMinimumWidth);
    editorHeight = juce::jmax (availableHeight, kDriverMinimumHeight, numRows * kDriverRowHeight + kDriverHeightBesideRows);
    driver->KsetContainerSize (editorWidth, editorHeight);
    // The container tells its editors only of a change; this one may not have its size yet.
    setSize (editorWidth, editorHeight);
}

//==============================================================================
bool KLuaDriverEditor::kchooseUniqueText (const juce::String& text, const KUniqueName& registry, const char* question,
                                          juce::String& chosen)
{
    // A text not yet registered is accepted without a question. Otherwise the user is asked about
    // a free variant, and a refusal returns false while chosen still holds that variant, so
    // callers may use chosen only on true.
    chosen = text;
    if (! registry.KhasName (text))
        return true;

    // Each pass starts from the last proposal and ends once the registry does not hold the result,
    // so the question names a text that is free.
    do
        chosen = registry.KgetUniqueName (chosen);
    while (registry.KhasName (chosen));

    return KUtility::KshowYesNoBox (juce::String (question) + chosen);
}

void KLuaDriverEditor::KcommitTextField (juce::TextEditor& box)
{
    auto* driver = kgetDriver();
    if (updating || driver == nullptr)
        return;

    // A question box opened by the commit can take the focus from the text box, which then reports
    // the loss and comes back here; the flag ends that inner call at once.
    const juce::ScopedValueSetter<bool> whileUpdating (updating, true);
    if (textBoxes.contains (&box))
        kcommitField (*driver, box);
    else
        kcommitRow (*driver, box);
    // Runs while updating is still set. If the user refused the proposed name, this puts the
    // stored one back in the box; if it was accepted, the box changes from the typed text to the
    // unique one.
    KrefreshFromDriver();
}

void KLuaDriverEditor::kcommitField (KLuaDriverContainer& driver, juce::TextEditor& box)
{
    const auto text = box.getText();
    switch (textBoxes.indexOf (&box))
    {
        case nameField:
        {
            juce::String chosen;
            // Unchanged text is sorted out first: if the driver's own name is in the registry,
            // merely leaving the box would otherwise raise the duplicate question.
            if (text != driver.KgetDriverName()
                && kchooseUniqueText (text, KLuaDeviceDriverDefinitionLibrary::KgetDriverNameRegistry(), kDuplicateNameQuestion, chosen))
                driver.KsetDriverName (chosen);
            break;
        }
        case descriptionField:
        {
            juce::String chosen;
            if (text != driver.KgetDriverDescription()
                && kchooseUniqueText (text, KLuaDeviceDriverDefinitionLibrary::KgetDriverDescriptionRegistry(),
                                      kDuplicateDescriptionQuestion, chosen))
                driver.KsetDriverDescription (chosen);
            break;
        }
        case manufacturerField:
            // The manufacturer's text also becomes the first category, so the two setters belong
            // together; the second category comes from the device type box.
            driver.KsetDriverManufacturer (text);
            driver.KsetDriverCategory1 (text);
            break;
        case deviceTypeField: driver.KsetDriverCategory2 (text); break;
        case versionField: driver.KsetDriverVersion (text); break;
        case authorField: driver.KsetDriverAuthor (text); break;
        default: break;
    }
}

void KLuaDriverEditor::kcommitRow (KLuaDriverContainer& driver, juce::TextEditor& box)
{
    // The search among the names also tells the two kinds of box apart further down: for the
    // default box of row 2, nameRow is -1 and row is 2.
    const int nameRow = rowNames.indexOf (&box);
    const int row = nameRow >= 0 ? nameRow : rowDefaults.indexOf (&box);
    auto* parameter = driver.KgetDriverParameter (row);
    if (parameter == nullptr)
        return;

    const auto text = box.getText();
    const auto& stored = nameRow >= 0 ? parameter->KgetName() : parameter->KgetDefault();
    // Moving the focus through the boxes commits each one; without this test that alone would mark
    // the driver as modified.
    if (text == stored)
        return;
    if (nameRow >= 0)
        parameter->KsetName (text);
    else
        parameter->KsetDefault (text); // as typed: no check against the data type
    driver.KsetModifiedAndNotifyParent (true);
}

//==============================================================================
void KLuaDriverEditor::comboBoxChanged (juce::ComboBox* box)
{
    auto* driver = kgetDriver();
    if (driver == nullptr || box == nullptr)
        return;

    // Undoes the + 1 of the item IDs. No selection has ID 0, becomes -1 and is dropped.
    const int value = box->getSelectedId() - 1;
    if (value < 0)
        return;

    const auto count = (juce::uint16) value;
    // A type box is not among the count boxes, so its index is -1 and it goes on to the row
    // handling below. No refresh follows in either case, as the box already shows the new choice.
    switch (countBoxes.indexOf (box))
    {
        case inputCount: driver->KsetNumInputs (count); return;
        case outputCount: driver->KsetNumOutputs (count); return;
        case danteInputCount: driver->KsetNumNetworkInputs (count); return;
        case danteOutputCount: driver->KsetNumNetworkOutputs (count); return;
        default: break;
    }

    auto* parameter = driver->KgetDriverParameter (rowTypes.indexOf (box));
    if (parameter == nullptr || parameter->KgetDataType() == value)
        return;
    parameter->KsetDataType (value);
    driver->KsetModifiedAndNotifyParent (true);
}

void KLuaDriverEditor::buttonClicked (juce::Button* button)
{
    auto* driver = kgetDriver();
    if (driver == nullptr || button == nullptr)
        return;

    if (button == &addButton)
    {
        int index = 0;
        driver->KaddDriverParameter (index);
    }
    else
    {
        // The button's place in the array is the parameter's index. After one of four parameters
        // is removed, the refresh refills rows 0 to 2 and deletes the controls at index 3,
        // whichever button was pressed.
        const int row = rowDeletes.indexOf (dynamic_cast<juce::TextButton*> (button));
        if (! driver->KremoveDriverParameter (row))
            return;
    }
    driver->KsetModifiedAndNotifyParent (true);
    // The refresh must precede the next two calls: it updates numRows, from which
    // KupdateEditorSize takes the height and paint decides whether to draw the notice that there
    // are no parameters.
    KrefreshFromDriver();
    KupdateEditorSize();
    repaint();
}

void KLuaDriverEditor::textEditorReturnKeyPressed (juce::TextEditor& box)
{
    KcommitTextField (box);
}

void KLuaDriverEditor::textEditorFocusLost (juce::TextEditor& box)
{
    KcommitTextField (box);
}

void KLuaDriverEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Text typed but not committed is dropped, because the boxes are filled again from the driver.
    KrefreshFromDriver();
}

//==============================================================================
void KLuaDriverEditor::paint (juce::Graphics& g)
{
    // Repeated at each paint, so that tiling switched on after construction does not show behind
    // the form.
    KsetTiledBackground (false, false);
    KBaseEditor::paint (g);

    const int w = getWidth();
    const int m = KgetMargin();
    g.setColour (juce::Colour (0xffdddddd));
    // The frames follow the tops in driverFieldRows: the first spans 40 to 270 around rows that
    // end at 260, the second 285 to 395 around the counts, which end at 385. Moving a row means
    // checking these numbers.
    g.drawRoundedRectangle (juce::Rectangle<int> (m, 40, w - 2 * m, 230).toFloat(), 5.0f, 2.0f);
    g.drawRoundedRectangle (juce::Rectangle<int> (m, 285, w - 2 * m, 110).toFloat(), 5.0f, 2.0f);
    g.setColour (juce::Colour (0xff555555));
    g.drawLine ((float) m, 430.0f, (float) (w - m), 430.0f, 2.0f);

    if (numRows == 0)
    {
        g.setColour (juce::Colour (0xffff0000));
        g.setFont (juce::Font (gFontHeight15));
        g.drawText (KUtility::KgetLocalizedText (kDriverTextNoParameters), m, kDriverRowsTop, w - 2 * m, 20, juce::Justification::centred, true);
    }
}

void KLuaDriverEditor::resized()
{
    klayout();
}

void KLuaDriverEditor::klayout()
{
    const int w = getWidth();
    const int m = KgetMargin();
    // At a width of 1000 the margin is 200 and this gives 390: the value controls start at 405 and
    // end at 795, 5 pixels inside the right margin.
    const int f = w - 2 * m - 210;

    titleLabel.setBounds (10, 10, editorWidth - 20, 20);

    // The order must match driverFieldRows entry by entry, since the loop below gives control k
    // the top edge of row k.
    juce::Component* values[kDriverNumFieldRows] = {
        &idLabel, textBoxes[nameField], textBoxes[descriptionField], textBoxes[manufacturerField], textBoxes[deviceTypeField],
        textBoxes[versionField], textBoxes[authorField], &creationDateLabel, &modificationDateLabel,
        countBoxes[inputCount], countBoxes[outputCount], countBoxes[danteInputCount], countBoxes[danteOutputCount],
    };
    for (int k = 0; k < kDriverNumFieldRows; ++k)
    {
        fieldLabels[k]->setBounds (m, driverFieldRows[k].top, 200, 20);
        values[k]->setBounds (m + 205, driverFieldRows[k].top, f, 20);
    }

    sectionLabel.setBounds (10, 410, editorWidth - 20, 20);
    nameColumnLabel.setBounds (m + 50, 435, 150, 20);
    defaultColumnLabel.setBounds (m + 210, 435, 150, 20);
    typeColumnLabel.setBounds (m + 370, 435, 150, 20);
    addButton.setBounds (w - m - 90, 435, 70, 20);

    // One count serves all five arrays, because kmakeRow fills them together and kdeleteRowsFrom
    // cuts them to the same length. Row 2 starts at 460 + 2 x 25 = 510.
    for (int i = 0; i < rowNumbers.size(); ++i)
    {
        const int top = kDriverRowsTop + kDriverRowHeight * i;
        rowNumbers[i]->setBounds (m + 10, top, 30, 20);
        rowNames[i]->setBounds (m + 50, top, 150, 20);
        rowDefaults[i]->setBounds (m + 210, top, 150, 20);
        rowTypes[i]->setBounds (m + 370, top, 150, 20);
        rowDeletes[i]->setBounds (m + 530, top, 50, 20);
    }
}
