#pragma once

#include "ui/editors/KDocumentEditor.h"

class KProjectPresetContainer;
struct KProjectUploadLists;

/** The editor of the project: places devices and system components dropped from the palette,
    gives a new device its default children and, for a card-based device whose definition
    asks for it, opens the device's option configuration. Follows the project's change
    messages. Message thread only. */
class KProjectEditor : public KDocumentEditor
{
public:
    explicit KProjectEditor (KBaseContainer* container = nullptr);
    ~KProjectEditor() override;

    bool KdropOrPasteComponentToContainer (KBaseObject* object) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void KmodalDialogResultCallback (int callbackID, int result) override;
    /** The project changed: the title block is drawn again. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Sets the 3rd-party-control mark on the views of modules and DSP devices that carry
        3rd-party control entries and clears it on the other views of those kinds; other views
        are left alone. */
    void KmarkThirdPartyControlMembers() { KmarkThirdPartyControlMembersOf (*this); }

    /** Marks the views of the modules that hold the preset and of the DSP devices whose
        schematics hold it, and unmarks the other views of those kinds; 1000 (no preset) and
        any number of 200 or more mark nothing. */
    void KmarkPresetMembers (juce::uint16 presetID) { KmarkPresetMembersOf (*this, presetID); }

    /** The same marks on the views of any editor (an editor panel marks whatever editor it
        shows: the project's, a schematic's). */
    static void KmarkThirdPartyControlMembersOf (KSelectableDisplay& display);
    static void KmarkPresetMembersOf (KSelectableDisplay& display, juce::uint16 presetID);

    /** The project's preset list when the editor shows a project; null otherwise. */
    KProjectPresetContainer* KgetProjectPresetContainer() const;

    /** The project's go-online compile, its arguments passed through unchanged. Any failure,
        and an editor that shows no project, answer false with result code 2; without a
        project the message also ends with a line break and "Cannot locate project. Please
        retry.". */
    bool KsetProjectOnline (KProjectUploadLists& lists, juce::String& backupMessage, bool& backupPossible,
                            juce::uint32& resultCode, juce::String& message);

    static constexpr int kCardConfigCallbackID = 2;

private:
    juce::ChangeBroadcaster* project = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KProjectEditor)
};
