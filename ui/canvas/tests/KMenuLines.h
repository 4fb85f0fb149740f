#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace KTest
{
    /** One line per menu entry: "-" for a separator, else the ID (with its text when asked;
        a submenu shows "sub", or its text), "off" when disabled and "ticked" when ticked; a
        submenu's entries follow its own line, indented. */
    inline juce::StringArray KdescribeMenu (const juce::PopupMenu& menu, bool withText = false, const juce::String& indent = {})
    {
        juce::StringArray lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.add (indent + "-");
                continue;
            }
            juce::String line = indent;
            if (item.subMenu != nullptr)
                line << (withText ? item.text : juce::String ("sub"));
            else
                line << item.itemID << (withText ? " " + item.text : juce::String());
            if (! item.isEnabled)
                line << " off";
            if (item.isTicked)
                line << " ticked";
            lines.add (line);
            if (item.subMenu != nullptr)
                lines.addArray (KdescribeMenu (*item.subMenu, withText, indent + "  "));
        }
        return lines;
    }
}
