#pragma once

#include "ui/editors/KDocumentEditor.h"

/** The editor of the project's control-logic schematic: takes control-logic blocks and system
    components from the palette, and a control view dragged in from a control page, which
    becomes the IO block that stands for the control's parameter. Message thread only. */
class KControlSchematicEditor : public KDocumentEditor
{
public:
    explicit KControlSchematicEditor (KBaseContainer* container = nullptr);
    ~KControlSchematicEditor() override;

    bool KdropOrPasteComponentToContainer (KBaseObject* object) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The object ID of the IO block for a control: the binary block for a vendor parameter
        of value type 4, else the logic block for a range of exactly 1, else the numeric one. */
    static int KgetIOBlockObjectID (int parameterKind, int valueType, int maximum, int minimum);

    static constexpr int kLogicIOBlock = 800000;
    static constexpr int kNumericIOBlock = 800001;
    static constexpr int kBinaryIOBlock = 800006;

private:
    void kdropControl (const SourceDetails& details);

    JUCE_DECLARE_NON_COPYABLE (KControlSchematicEditor)
};
