#pragma once

#include "definitions/KLuaDeviceDriverDefinition.h"
#include "project/KNamedContainer.h"

class KGenericProtocolParameter;

/** One Lua device driver under edit: its driver definition (description, counts, device
    parameters, script), held here by value, and the driver's control pages (LUA_PANEL
    children, KControlPanelLuaContainer). The driver editors read and change the definition
    through this container, which marks itself modified for every change of a field.

    A driver is exchanged as a driver file, the form of the driver cache: the enveloped
    document of XML type 15 whose LIBRARY holds the DRIVER_DEF element with the definition and
    the sibling LUA_INTERFACE_DEF element with the pages. The container writes no element of
    its own.

    Owns its pages and its definition. Message thread. */
class KLuaDriverContainer : public KNamedContainer
{
public:
    static constexpr int kObjectID = 130026;
    static constexpr int kLuaPageObjectID = 130027;

    /** Object IDs of the two driver editors; the pages get the page editor of every page. */
    static constexpr int kLuaScriptEditorObjectID = 220020;
    static constexpr int kLuaDriverEditorObjectID = 220021;

    /** Layout code of the multi-page editor panel. */
    static constexpr int kEditorLayout = 1;

    /** Inspector property that shows the page parameter list. */
    static constexpr int kPropertyPageParameterList = 203;

    /** The document kind's file name, part of the name of a save's temporary file. */
    static constexpr const char* kTemporaryFileName = "LuaDriver.xml";

    KLuaDriverContainer();
    ~KLuaDriverContainer() override;

    // --- container operations ---

    /** The base copy, then into a Lua driver container the definition's copy (the card-based
        fields, the script, CUSTOM and the device parameters). */
    void KcopyChildrenInto (KBaseContainer* target) override;

    /** Layout code 1; the list emptied, then the driver editor (220021) and the script editor
        (220020) with this container as argument, then one page editor (220008) per Lua page
        in child order with the page as argument; editors the factory does not make are
        skipped. True. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The page editor of a Lua page of this container (owned by the caller); null, logged,
        for anything else. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** A new Lua page named "Page 1" (the name is not made unique), added and returned; null,
        logged, when the factory makes none. */
    KBaseObject* KcreateDefaultChild() override;

    // --- model object operations ---

    /** Reads the element that holds DRIVER_DEF and LUA_INTERFACE_DEF: the first DEFINITION of
        a DRIVER_DEF that loads, then the first LUA_INTERFACE_DEF that loads (named-component
        attributes and pages). Either missing is logged and fails; parts read before stay.
        On success the container and its pages are no longer modified. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** Writes "\n<DRIVER_DEF>\n", the DEFINITION element, "\n</DRIVER_DEF>\n", then the
        LUA_INTERFACE_DEF element with the named-component attributes and the pages. False at
        the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The named-component properties, then the page parameter list (203, read-only), without
        the properties 1, 3 to 9 and 22. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    // --- driver file ---

    /** Writes the driver file to the path (resolved against the working folder) through
        a temporary file of its own beside it, replaced in one step. First the signature is
        recomputed, then M_DATE is stamped with the current time, and the pages take the
        driver ID; a save that fails afterwards keeps those changes in memory. Each failed
        step is logged; the target keeps its content on failure. On success the container and
        its pages are no longer modified. */
    bool KsaveDriverXML (const juce::String& path);

    /** Reads a driver file: the KELVAN root's first LIBRARY through KloadXML. A missing file
        or one that does not parse is logged; another root or no LIBRARY fails without a log
        line. The header's XML type is not tested. */
    bool KloadDriverXML (const juce::String& path);

    /** Rebuilds the page parameter list from the Lua pages' parameter names: sorted, each
        followed by a line feed. */
    void KupdatePanelParameterList();

    /** M_DATE becomes the current local time ("%4d-%02d-%02d %02d:%02d:%02d"). */
    void KupdateModifiedDate();

    /** Every Lua page re-targets its Lua-driver controls to the driver's ID. */
    void KsetPagesDriverID();

    // --- definition fields ---

    const juce::String& KgetDriverName() const noexcept { return definition.KgetName(); }
    const juce::String& KgetDriverDescription() const noexcept { return definition.KgetDescription(); }
    const juce::String& KgetDriverCategory2() const noexcept { return definition.KgetCategory2(); }
    const juce::String& KgetDriverManufacturer() const noexcept { return definition.KgetManufacturer(); }
    const juce::String& KgetDriverVersion() const noexcept { return definition.KgetVersion(); }
    const juce::String& KgetDriverScript() const noexcept { return definition.KgetScript(); }
    const juce::String& KgetDriverAuthor() const noexcept { return definition.KgetAuthor(); }
    const juce::String& KgetDriverCreationDate() const noexcept { return definition.KgetCreationDate(); }
    const juce::String& KgetDriverModificationDate() const noexcept { return definition.KgetModificationDate(); }
    juce::uint16 KgetNumInputs() const noexcept { return definition.KgetNumIn(); }
    juce::uint16 KgetNumOutputs() const noexcept { return definition.KgetNumOut(); }
    juce::uint16 KgetNumNetworkInputs() const noexcept { return definition.KgetNumNetIn(); }
    juce::uint16 KgetNumNetworkOutputs() const noexcept { return definition.KgetNumNetOut(); }

    /** Setters: nothing for the value already held; otherwise stored and the container
        marked modified (the mark climbs to its parents). */
    void KsetDriverName (const juce::String& name);
    void KsetDriverDescription (const juce::String& description);
    void KsetDriverCategory1 (const juce::String& category);
    void KsetDriverCategory2 (const juce::String& category);
    void KsetDriverManufacturer (const juce::String& manufacturer);
    void KsetDriverVersion (const juce::String& version);
    void KsetDriverScript (const juce::String& script);
    void KsetDriverAuthor (const juce::String& author);
    void KsetNumInputs (juce::uint16 count);
    void KsetNumOutputs (juce::uint16 count);

    /** Also CONF_MAP: whether either network count is above 0. */
    void KsetNumNetworkInputs (juce::uint16 count);
    void KsetNumNetworkOutputs (juce::uint16 count);

    /** The definition ID and CTL_PCOL, both to the ID. */
    void KsetDriverID (int driverID);

    // --- device parameters ---

    int KgetNumDriverParameters() const noexcept { return definition.KgetParameterCount(); }

    /** Null for an index outside 0 to count - 1. */
    KGenericProtocolParameter* KgetDriverParameter (int index) const noexcept { return definition.KgetParameter (index); }

    /** Appends "New Parameter" (text, default "Default") with its index as ID, which goes to
        index; returns it (owned by the definition). */
    KGenericProtocolParameter* KaddDriverParameter (int& index);

    /** Deletes the entry and renumbers those after it; false for an index out of range. */
    bool KremoveDriverParameter (int index);

    // --- the rest ---

    KLuaDeviceDriverDefinition& KgetDriverDefinition() noexcept { return definition; }
    const KLuaDeviceDriverDefinition& KgetDriverDefinition() const noexcept { return definition; }

    const juce::String& KgetPanelParameterList() const noexcept { return panelParameterList; }

private:
    /** Stores the value and marks the container when it differs from the stored one. */
    template <typename Value, typename Getter, typename Setter>
    void ksetField (const Value& value, Getter get, Setter set);

    void kupdateConfigurationMap();

    KLuaDeviceDriverDefinition definition;
    juce::String panelParameterList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaDriverContainer)
};
