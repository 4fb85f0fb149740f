/*
 * Default answers to the table cells' edits and clicks: false, whatever the arguments.
 */
#include "ui/widgets/KBaseTableScreen.h"

bool KBaseTableScreen::KtextCellChanged (int, int, const juce::String&)
{
    return false;
}

bool KBaseTableScreen::KcomboCellChanged (int, int, int)
{
    return false;
}

bool KBaseTableScreen::KbuttonCellClicked (int, int, int)
{
    return false;
}
