#pragma once

#include "project/KControlPanelContainer.h"

/** A page of a Lua driver: element LUA_PANEL, container kind 6, mask bit 7, the ten
    touch-panel sizes with the smaller panel 656 by 369, which a new page has. Its background
    colour and image are edited in the inspector; it has no password, logout or time-out
    settings there. Message thread. */
class KControlPanelLuaContainer : public KControlPanelContainer
{
public:
    KControlPanelLuaContainer();
    ~KControlPanelLuaContainer() override;

    /** The page's properties, then 154 and 155, without 70, 152, 153 and 201. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The page's properties, then 154 and 155 (see ktakeBackgroundProperty). */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The parameter names the page's Lua-driver controls use: for each control of parameter
        kind 4 whose first identifier is generic, the text of its key field 0 when that field
        is a text; empty texts and repeats are left out, the rest sorted (exact, case-sensitive
        comparison). */
    void KcollectLuaParameterNames (juce::StringArray& names) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelLuaContainer)
};
