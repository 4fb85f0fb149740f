#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class KBaseObject;
class KPembraDeviceDefinition;
class KSchematicContainer;

namespace KUtility
{
    /** A schematic (object 130005) made for the parent and read from the compiled-in template
        that the definition's CHILD file name names. Null, with nothing added anywhere, without
        a definition, without CHILD or when the template is missing or does not read. */
    std::unique_ptr<KSchematicContainer> KmakeDefaultSchematic (KBaseObject* parent, const KPembraDeviceDefinition* definition);

    /** The same from the template's file name; null for an empty name. */
    std::unique_ptr<KSchematicContainer> KmakeDefaultSchematic (KBaseObject* parent, const juce::String& templateFileName);
}
