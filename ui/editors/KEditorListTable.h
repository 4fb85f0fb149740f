#pragma once

#include "foundation/KListenerList.h"
#include "ui/editors/KEditorListResizedListener.h"
#include "ui/widgets/KBaseTableComponent.h"
#include "ui/widgets/KBaseTableScreen.h"

#include <memory>

/** What the list tables of the site-manager editors share: a help label on top, two sort
    buttons ("Sort by Name" and another order), the grid below them with 22-pixel rows, the
    row and cell-border colours, and the sizing that follows the number of rows and tells the
    list-resized listeners. A table fills its rows in kreloadRows. Message thread only. */
class KEditorListTable : public KBaseTableScreen,
                         public juce::Button::Listener
{
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kHeaderAreaHeight = 80;
    static constexpr int kListExtraHeight = 30;
    static constexpr int kSortButtonTop = 60;
    static constexpr int kSortButtonWidth = 100;
    static constexpr int kSortButtonHeight = 20;

    static constexpr juce::uint32 kTableBackgroundColour = 0xff555555;
    static constexpr juce::uint32 kHelpBackgroundColour = 0xffeaeaea;
    static constexpr juce::uint32 kGridColour = 0xff808080;
    static constexpr juce::uint32 kSelectedRowColour = 0xffadd8e6;
    static constexpr juce::uint32 kOddRowColour = 0xffeeeeee;
    static constexpr juce::uint32 kActiveSortColour = 0xff808080;
    static constexpr juce::uint32 kInactiveSortColour = 0xffd3d3d3;

    /** The label spans the table's width at helpHeight; the second button sorts the other way.
        The width grows where the columns need more to show their headings whole. */
    KEditorListTable (int tableWidth, int helpHeight, const juce::String& helpText, const juce::String& otherSortText);
    ~KEditorListTable() override;

    void KaddListResizedListener (KEditorListResizedListener* listener) { resizedListeners.Kadd (listener); }
    void KremoveListResizedListener (KEditorListResizedListener* listener) { resizedListeners.Kremove (listener); }

    /** Re-reads the rows, takes its size and tells the listeners. */
    void KrefreshTable() { krefresh (true); }

    bool KisSortByName() const noexcept { return sortByName; }
    int KgetTableWidth() const noexcept { return tableWidth; }

    juce::TableListBox& KgetTableBox() noexcept { return tableBox; }
    juce::Label& KgetHelpLabel() noexcept { return helpLabel; }
    juce::TextButton& KgetSortByNameButton() noexcept { return sortByNameButton; }
    juce::TextButton& KgetOtherSortButton() noexcept { return otherSortButton; }

    /** Selected rows light blue, odd rows light grey, even rows unfilled. */
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** The two sort buttons: the pressed one takes the active colour, then the rows reload. */
    void buttonClicked (juce::Button* button) override;

    /** The cell border: along the bottom and the right edge. */
    static void KpaintCellGrid (juce::Graphics& g, int width, int height);
    /** One line of cell text in the grid colour, with an ellipsis when too long. */
    static void KpaintCellText (juce::Graphics& g, const juce::String& text, int width, int height, juce::Justification justification);

protected:
    /** Re-reads the rows in the current order. */
    virtual void kreloadRows() = 0;

    /** Reloads the rows; the table becomes (0, 0, W, L + 80) and the grid (0, 80, W, L) with
        L = rows x 22 + 30; the grid reloads and repaints; the listeners, last added first, get
        the table's size when asked to. */
    void krefresh (bool tellListeners);

    /** The cell component of (row, column): the existing one when it is a Cell made for that
        row (a cell reports its row), else a new one. The grid owns what is returned; the
        existing one, when not returned, is deleted here as the grid expects of its model. */
    template <typename Cell, typename... Args>
    static Cell* kreuseOrMakeCell (juce::Component* existing, int row, int columnID, Args&&... args)
    {
        auto* cell = dynamic_cast<Cell*> (existing);
        if (cell != nullptr && cell->KgetRow() == row)
            return cell;
        delete existing;
        return new Cell (row, columnID, std::forward<Args> (args)...);
    }

    /** The text cell of (row, column) showing the text (reused as kreuseOrMakeCell does). */
    KTextEditorTableComponent* kshowTextCell (juce::Component* existing, int row, int columnID, const juce::String& text);

    /** Adds a column at least as wide as its heading needs to read whole (its maximum raised
        to that too); the table widens when its columns need more than its width. */
    void kaddColumn (int columnID, const juce::String& title, int width, int minimumWidth, int maximumWidth = -1);

private:
    void kshowSortOrder();

    // First, so that it outlives every child that draws with it.
    std::unique_ptr<juce::LookAndFeel> look;
    int tableWidth;
    bool sortByName = true;
    juce::Label helpLabel;
    juce::TextButton sortByNameButton;
    juce::TextButton otherSortButton;
    juce::TableListBox tableBox;
    KListenerList<KEditorListResizedListener> resizedListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KEditorListTable)
};
