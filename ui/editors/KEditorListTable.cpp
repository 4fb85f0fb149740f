/*
 * Builds and sizes a sortable list grid whose rows a derived class supplies. The constructor
 * places the help label, the sort buttons and the grid. Derived code adds columns, which may widen
 * the table, and calls krefresh, which reloads the rows, takes the height from their number and
 * can report the size to listeners. A sort button sets the shared sort flag and runs that same
 * refresh, so kreloadRows has to read the flag to order its rows.
 */
#include "ui/editors/KEditorListTable.h"

#include "foundation/KLocalizedText.h"
#include "ui/widgets/KPopupMenuParent.h"

#include <cmath>

namespace
{
    constexpr int kListTextSortByName = 709;
    constexpr int kListCellTextMargin = 2;
    // The header draws a heading half its height high in bold, this far in from either side.
    constexpr float kHeadingFontShare = 0.5f;
    constexpr int kHeadingInset = 4;

    /** Dark text on light cells, and a choice-box font small enough for a year in a 60-pixel
        column. */
    class ListTableLook : public KMenusInWindowLook<juce::LookAndFeel_V4>
    {
    public:
        ListTableLook() : KMenusInWindowLook (juce::LookAndFeel_V4::getLightColourScheme()) {}

        // A 22-pixel box would give 18.7 and is capped at 13; a 12-pixel box takes 10.2, so the
        // font shrinks with small boxes.
        juce::Font getComboBoxFont (juce::ComboBox& box) override { return juce::Font (juce::jmin (13.0f, (float) box.getHeight() * 0.85f)); }

        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override
        {
            juce::LookAndFeel_V4::positionComboBoxText (box, label);
            label.setMinimumHorizontalScale (0.6f);
        }
    };
}

KEditorListTable::KEditorListTable (int width, int helpHeight, const juce::String& helpText, const juce::String& otherSortText)
    : look (std::make_unique<ListTableLook>()), tableWidth (width), tableBox ({}, this)
{
    setLookAndFeel (look.get());

    helpLabel.setText (helpText, juce::dontSendNotification);
    helpLabel.setJustificationType (juce::Justification::centredLeft);
    helpLabel.setColour (juce::Label::backgroundColourId, juce::Colour (kHelpBackgroundColour));
    helpLabel.setInterceptsMouseClicks (false, false);
    helpLabel.setBounds (0, 0, tableWidth, helpHeight);
    addAndMakeVisible (helpLabel);

    sortByNameButton.setButtonText (KUtility::KgetLocalizedText (kListTextSortByName));
    otherSortButton.setButtonText (otherSortText);
    sortByNameButton.setBounds (0, kSortButtonTop, kSortButtonWidth, kSortButtonHeight);
    otherSortButton.setBounds (kSortButtonWidth, kSortButtonTop, kSortButtonWidth, kSortButtonHeight);
    for (auto* button : { &sortByNameButton, &otherSortButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    kshowSortOrder();

    tableBox.setColour (juce::ListBox::outlineColourId, juce::Colour (kGridColour));
    tableBox.setOutlineThickness (1);
    tableBox.setRowHeight (kRowHeight);
    addAndMakeVisible (tableBox);
}

KEditorListTable::~KEditorListTable()
{
    sortByNameButton.removeListener (this);
    otherSortButton.removeListener (this);
    // The grid's model is this object, whose derived part is already destroyed here; cutting the
    // tie keeps the grid from asking it for rows.
    tableBox.setModel (nullptr);
    // The look is a member and goes before the component base class does, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

void KEditorListTable::kaddColumn (int columnID, const juce::String& title, int width, int minimumWidth, int maximumWidth)
{
    // Clicking a header must not re-sort: the order is the sort buttons' choice.
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                          | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    // A heading cut short names no column ("Pres..." for the preset's number): the column
    // takes what its heading needs, as the header draws it.
    const juce::Font headingFont ((float) tableBox.getHeaderHeight() * kHeadingFontShare, juce::Font::bold);
    // A heading that measures 70.2 pixels needs 71 + 2 x 4 = 79, so a column asked for at 60
    // becomes 79 wide.
    const int headingWidth = (int) std::ceil (headingFont.getStringWidthFloat (title)) + 2 * kHeadingInset;
    const int columnWidth = juce::jmax (width, headingWidth);
    // A maximum of -1 means no limit to the header and passes unchanged; a positive one is raised
    // so that it never lies below the column's width.
    const int maximum = maximumWidth > 0 ? juce::jmax (maximumWidth, columnWidth) : maximumWidth;
    auto& header = tableBox.getHeader();
    header.addColumn (title, columnID, columnWidth, minimumWidth, maximum, flags);

    // The grid, inside its outline, holds every column.
    const int needed = header.getTotalWidth() + 2 * tableBox.getOutlineThickness();
    // The width only grows here, so the constructor's value stays the least. The grid and the
    // listeners get the new width at the next krefresh, so columns belong before it.
    if (needed > tableWidth)
    {
        tableWidth = needed;
        helpLabel.setSize (tableWidth, helpLabel.getHeight());
    }
}

KTextEditorTableComponent* KEditorListTable::kshowTextCell (juce::Component* existing, int row, int columnID, const juce::String& text)
{
    // This call may delete the existing component, so only the returned cell may be used
    // afterwards.
    auto* cell = kreuseOrMakeCell<KTextEditorTableComponent> (existing, row, columnID, this);
    // A new cell has no parent yet when its text is set: its colour must not come from the
    // look of wherever it is made.
    cell->KgetEditor().setColour (juce::TextEditor::textColourId, juce::Colours::black);
    cell->KsetText (text);
    return cell;
}

void KEditorListTable::krefresh (bool tellListeners)
{
    // The rows must be reloaded first, because the height comes from getNumRows. Ten rows give the
    // grid 10 x 22 + 30 = 250 pixels and the whole table 250 + 80 = 330, the height that the
    // listeners get.
    kreloadRows();

    const int listHeight = getNumRows() * kRowHeight + kListExtraHeight;
    setBounds (0, 0, tableWidth, listHeight + kHeaderAreaHeight);
    tableBox.setBounds (0, kHeaderAreaHeight, tableWidth, listHeight);
    tableBox.updateContent();
    tableBox.repaint();

    if (tellListeners)
        resizedListeners.Kcall ([this, listHeight] (KEditorListResizedListener& l)
                                { l.KeditorListResized (tableWidth, listHeight + kHeaderAreaHeight); });
}

void KEditorListTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    // Selection wins over the striping. Rows count from 0, so the second visible row is the first
    // shaded one.
    if (selected)
        g.fillAll (juce::Colour (kSelectedRowColour));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (kOddRowColour));
}

void KEditorListTable::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kTableBackgroundColour));
}

void KEditorListTable::buttonClicked (juce::Button* button)
{
    if (button != &sortByNameButton && button != &otherSortButton)
        return;

    // The flag must change before the next two calls, since both the button colours and the reload
    // follow it.
    sortByName = button == &sortByNameButton;
    kshowSortOrder();
    krefresh (true);
}

void KEditorListTable::kshowSortOrder()
{
    sortByNameButton.setColour (juce::TextButton::buttonColourId, juce::Colour (sortByName ? kActiveSortColour : kInactiveSortColour));
    otherSortButton.setColour (juce::TextButton::buttonColourId, juce::Colour (sortByName ? kInactiveSortColour : kActiveSortColour));
}

void KEditorListTable::KpaintCellGrid (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (kGridColour));
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
    g.drawLine ((float) width, 0.0f, (float) width, (float) height);
}

void KEditorListTable::KpaintCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Justification justification)
{
    g.setColour (juce::Colour (kGridColour));
    g.drawText (text, kListCellTextMargin, 0, width - 2 * kListCellTextMargin, height, justification, true);
}
