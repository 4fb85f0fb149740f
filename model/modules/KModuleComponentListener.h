#pragma once

#include <juce_core/juce_core.h>

class KCompilableComponent;

/** Told by a schematic module when its values or settings change. Control-page controls bound
    to the module and the schematic containers implement it; the module does not own its
    listeners and tells them from the last registered to the first. Message thread. */
class KModuleComponentListener
{
public:
    virtual ~KModuleComponentListener() = default;

    /** A current value changed: its 32-bit parameter key, or key 0 with all true when any or
        every value may have changed. */
    virtual void KcurrentValueUpdatedHandler (juce::uint32 key, bool all) = 0;

    /** A setting of the module changed, such as its aux (band) count; told by the module
        classes that have such settings. Nothing by default. */
    virtual void KmoduleSettingChangedHandler (int value) {}

    /** The module's settings or IO points changed as a whole; told by the module classes that
        rebuild them. Nothing by default. */
    virtual void KmoduleChangedHandler (KCompilableComponent* module) {}
};
