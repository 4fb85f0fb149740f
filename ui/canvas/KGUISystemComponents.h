#pragma once

#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"

#include <array>
#include <memory>

/** The box of one system component on the project's system view: its ports laid out as a
    module's points, its definition's picture as icon, and Copy, Delete, Move to Top and Move
    to Back in its menu. Message thread only. */
class KGUISystemComponent : public KGUIModuleConnectivityComponent
{
public:
    explicit KGUISystemComponent (KComponent* model);

    void KobjectInitialize() override;
    bool KfillPopupMenu (juce::PopupMenu& menu) override;
    void KperformPopupAction (int actionID) override;

    JUCE_DECLARE_NON_COPYABLE (KGUISystemComponent)
};

/** A port of a system component: a point view that draws itself by kind and state; cabling is
    the linking of any point view. The plain port is a white (selected: red) rounded box. */
class KGUISystemIO : public KGUIIO
{
public:
    explicit KGUISystemIO (KComponent* model);

    void paint (juce::Graphics& g) override;

    /** The colour of a port for its state: drop target, selected, with or without a cable. */
    juce::Colour KgetStateColour (juce::Colour linked, juce::Colour unlinked) const;

protected:
    void kpaintPlainPort (juce::Graphics& g);
};

/** An audio, logic or control port, local or networked: the shape of its family for its
    behaviour in the colour of its state. */
class KGUISystemShapeIO : public KGUISystemIO
{
public:
    using Shapes = std::array<std::unique_ptr<juce::Path>*, 3>;

    KGUISystemShapeIO (KComponent* model, Shapes shapes, const juce::Colour* linked, const juce::Colour* unlinked);

    void paint (juce::Graphics& g) override;

private:
    Shapes shapes;
    const juce::Colour* linkedColour;
    const juce::Colour* unlinkedColour;
};

/** A serial, USB, potentiometer or Ethernet port: a pink rounded box with its picture. */
class KGUISystemPictureIO : public KGUISystemIO
{
public:
    KGUISystemPictureIO (KComponent* model, const juce::Image* picture);

    void paint (juce::Graphics& g) override;

private:
    const juce::Image* picture;
};

#define K_SYSTEM_PORT_KIND(Name, Base) \
    class Name : public Base           \
    {                                  \
    public:                            \
        explicit Name (KComponent* model); \
    };

K_SYSTEM_PORT_KIND (KGUISystemAudioIO, KGUISystemShapeIO)
K_SYSTEM_PORT_KIND (KGUISystemLogicIO, KGUISystemShapeIO)
K_SYSTEM_PORT_KIND (KGUISystemControlIO, KGUISystemShapeIO)
K_SYSTEM_PORT_KIND (KGUISystemNetworkAudioIO, KGUISystemShapeIO)
K_SYSTEM_PORT_KIND (KGUISystemNetworkLogicIO, KGUISystemShapeIO)
K_SYSTEM_PORT_KIND (KGUISystemNetworkControlIO, KGUISystemShapeIO)
K_SYSTEM_PORT_KIND (KGUISystemRS232IO, KGUISystemPictureIO)
K_SYSTEM_PORT_KIND (KGUISystemRS485IO, KGUISystemPictureIO)
K_SYSTEM_PORT_KIND (KGUISystemUSBIO, KGUISystemPictureIO)
K_SYSTEM_PORT_KIND (KGUISystemPotIO, KGUISystemPictureIO)
K_SYSTEM_PORT_KIND (KGUISystemEthernetIO, KGUISystemPictureIO)

#undef K_SYSTEM_PORT_KIND

class KBaseEditor;

/** A cable of the system view: a link view in the cable's own colour (by its colour name,
    or the default of its kind), orange and thick while selected, red while part of a loop,
    with a yellow label of its type and ID beside its start on the editor. */
class KGUISystemLink : public KGUILink
{
public:
    explicit KGUISystemLink (KComponent* model);
    /** Deletes the label (taken off the editor first). */
    ~KGUISystemLink() override;

    // Showing the cable (the link's KaddToDisplay) reads the model and rebuilds the path,
    // which places the label.
    void KsetSelected (bool selected) override;
    void KobtainDataFromModel() override;
    void KsetLoopHighlight (bool highlight) override;
    void KupdatePathPosition() override;

    /** Creates, updates, places or removes the label beside the cable's start. */
    void kupdateCableLabel();

    juce::Colour KgetCableColour() const noexcept { return cableColour; }
    const juce::String& KgetLabelText() const noexcept { return labelText; }
    juce::Label* KgetLabel() const noexcept { return label.get(); }

    /** The label of a cable of that type (T) and ID (I): "T ID:I", "ID:I", "T" or empty. */
    static juce::String KbuildLabelText (const juce::String& type, const juce::String& id);

protected:
    KGUISystemLink (KComponent* model, juce::Colour defaultColour);

    juce::Colour cableColour;
    juce::Colour defaultColour;

private:
    KBaseEditor* kgetEditor();
    void kremoveLabel();

    juce::String labelText;
    std::unique_ptr<juce::Label> label;
    juce::Component::SafePointer<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE (KGUISystemLink)
};

/** A cable between network ports; dark grey by default. */
class KGUISystemNetworkLink : public KGUISystemLink
{
public:
    explicit KGUISystemNetworkLink (KComponent* model);
};
