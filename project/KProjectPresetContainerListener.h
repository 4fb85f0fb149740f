#pragma once

class KComponent;

/** Told when the project's presets were added, removed or renamed, so that choice boxes and
    preset buttons can refresh. The project, the project editor panel, the component palette
    and the preset buttons implement it. Not told when the preset list is read from a file.
    Message thread. */
class KProjectPresetContainerListener
{
public:
    virtual ~KProjectPresetContainerListener() = default;

    /** The preset container's component part; it is alive for the duration of the call. */
    virtual void KpresetsChanged (KComponent* presetContainer) = 0;
};
