#pragma once

#include "ui/editors/KDocumentEditor.h"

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

    /** Sets the 3rd-party-control mark on the views of modules and devices that carry 3rd-party
        control entries and clears it on the others. */
    void KmarkThirdPartyControlMembers();

    static constexpr int kCardConfigCallbackID = 2;

private:
    juce::ChangeBroadcaster* project = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KProjectEditor)
};
