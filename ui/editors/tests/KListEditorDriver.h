#pragma once

#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KUserInput.h"
#include "ui/editors/KEditorListTable.h"
#include "ui/widgets/KTextEditor.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <cstdlib>
#include <ctime>

/** How the list-editor suites drive a table as a person does: through its cell components on
    the desktop. */
namespace KListEditorTest
{
    /** Local time is this fixed zone (central Europe, with its summer time) while it lives. */
    class KScopedTimeZone
    {
    public:
        explicit KScopedTimeZone (const char* zone = "CET-1CEST,M3.5.0,M10.5.0/3")
        {
            if (const char* old = std::getenv ("TZ"))
            {
                hadZone = true;
                previous = old;
            }
            ::setenv ("TZ", zone, 1);
            ::tzset();
        }

        ~KScopedTimeZone()
        {
            if (hadZone)
                ::setenv ("TZ", previous.toRawUTF8(), 1);
            else
                ::unsetenv ("TZ");
            ::tzset();
        }

    private:
        bool hadZone = false;
        juce::String previous;
        JUCE_DECLARE_NON_COPYABLE (KScopedTimeZone)
    };

    /** The cell component of the kind shown at (row, column), or null. */
    template <typename Cell>
    Cell* KgetCell (KEditorListTable& table, int row, int columnID)
    {
        return dynamic_cast<Cell*> (table.KgetTableBox().getCellComponent (columnID, row));
    }

    /** Selects everything in the text cell, deletes it, types the text and presses Return. A
        window that takes the display's focus late may pull the keyboard focus away while the
        keys go in: the typing is then done again, up to three times. */
    inline bool KtypeIntoCell (KTextEditorTableComponent& cell, const juce::String& text)
    {
        auto& editor = cell.KgetEditor();
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (! KTest::KtakeFocus (editor))
                return false;
            // The editor selects all of itself a moment after it takes the focus; typing starts after.
            if (! KTest::KpumpMessagesUntil ([&editor] { return ! editor.KisSelectAllPending(); }))
                return false;
            editor.selectAll();
            KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::deleteKey));
            for (auto c : text)
                KTest::KpressKey (editor, juce::KeyPress ((int) c, {}, c));
            if (editor.getText() != text || ! editor.hasKeyboardFocus (false))
                continue;
            KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
            KTest::KhandlePostedMessages();
            return true;
        }
        return false;
    }

    /** Chooses the item in the combo cell as the user's pick does. */
    inline void KchooseInCell (KComboBoxTableComponent& cell, int itemID)
    {
        cell.KgetComboBox().setSelectedId (itemID, juce::sendNotificationAsync);
        KTest::KhandlePostedMessages();
    }

    /** The texts of every box the answerer saw, in order. */
    inline juce::StringArray KboxTexts (const KTest::KScriptedDialogAnswerer& answerer)
    {
        juce::StringArray texts;
        for (const auto& request : answerer.KgetRequests())
            texts.add (request.message);
        return texts;
    }
}
