#pragma once

#include "pages/KDeviceReferenceMaps.h"
#include "project/KUndoableContainer.h"

#include <memory>

class KCalvoriaPanelImageConfig;
class KControlBaseComponent;

/** One control page: the controls and drawing items that an end user sees on one page of a
    panel, and the page's own settings: a password with its logout behaviour, the time-out
    behaviour, the background colour and image, and the page size with the sizes it offers.

    Every page kind (PC, mini, touch, web, CAN, Lua, wall-controller, expandable and Pembra
    pages) is a subclass; the kind's constructor names its element, the container kind, the
    container mask bit it accepts and the sizes it offers. No object ID builds this base. A
    page is a child of the device, Lua driver or editor panel that owns it and is written and
    read as one element inside its owner's element.

    The password is stored in the clear because the page format and the panels that run the
    pages need it so; it is never logged.

    Owns its children (COMPONENT elements). Message thread. */
class KControlPanelContainer : public KUndoableContainer
{
public:
    /** The value of TIMEOUT_TIME that is not written. */
    static constexpr int kDefaultTimeoutTime = 120;

    /** Largest image file the background takes (2 MiB; exactly this size is accepted). */
    static constexpr juce::int64 kMaximumImageFileSize = 2097152;

    /** Inspector properties of a page. */
    static constexpr int kPropertyPassword = 70;
    static constexpr int kPropertyAutoLogout = 152;
    static constexpr int kPropertyTimeoutLogout = 153;
    static constexpr int kPropertyBackgroundColour = 154;
    static constexpr int kPropertyBackgroundImage = 155;
    static constexpr int kPropertyTimeoutHome = 201;
    static constexpr int kPropertyTimeoutTime = 209;

    /** Object IDs of the page editor and of the run-time page display. */
    static constexpr int kControlPanelEditorObjectID = 220008;
    static constexpr int kControlDisplayObjectID = 215000;

    ~KControlPanelContainer() override;

    // --- root object operations ---

    /** BG_COLOR "transparentBlack", no BG_IMAGE, SYS on, image not marked changed; then the
        named component's defaults. Password, logout flags and TIMEOUT_TIME stay. */
    void KobjectInitialize() override;

    /** The named component's clone, then every page field (the image data copied) into a
        clone that is a page; another class is logged and gets nothing more. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The named component's attributes (their failure fails the read), then PASSWORD, the
        three flags ("TRUE" only), TIMEOUT_TIME (120 when absent), BG_COLOR
        ("transparentBlack" when absent), BG_IMAGE, BG_IMAGE_DATA (a text without a full stop
        leaves the data as it was) and SYS (false when absent). Without a password both
        logout flags are false afterwards. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The whole element of the kind: "\n<" and its name, the attributes, ">", the children,
        "\n</" and the name with ">"; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The named component's attributes, then, each only when it carries information:
        PASSWORD (escaped; only with a password), AUTO_LOGOUT and TIMEOUT_LOGOUT ("TRUE", only
        with a password), TIMEOUT_HOME ("TRUE"), TIMEOUT_TIME (when not 120), BG_COLOR
        (escaped), BG_IMAGE (escaped), BG_IMAGE_DATA (the framework's memory-block text: byte
        count, ".", its own 6-bit alphabet; only for an image that is not compiled into the
        program and has data) and SYS ("TRUE"). False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The named component's properties without 0, 1, 3 to 9 and 22; then 70 password and
        201 time-out home always, 152 auto logout and 153 time-out logout with a password, and
        209 time-out time when a time-out applies. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The named component's properties first; then 70 (clearing the password also clears
        both logout flags), 152, 153, 201 and 209 (0 or less becomes 120), each marking the
        page modified. False for any other property. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    // --- container operations ---

    /** Layout code 0 and one page editor (object ID 220008) made through the object factory
        with the parent view as parent and this page as argument; false when none is made. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** A page editor for the page (not for the child) when the child is one of the page's;
        null, logged, otherwise. The caller owns the editor. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** The kind's mask bit of the mask; false for a kind without one. */
    bool KacceptsContainerMask (int mask) override;

    /** Controls and drawing items of a page (their object IDs), the only children a page
        shows and compiles. */
    bool KholdsChild (KBaseObject& child) override;

    /** The run-time display of the page (object ID 215000) with the given parent and this page
        as argument; null when the factory makes none. */
    virtual std::unique_ptr<KBaseObject> KcreateControlDisplay (KBaseObject* parent);

    /** Re-targets every control of the page, in array order, through the device tables
        (KControlBaseComponent::KremapDeviceIDs). The error code and text are for the callers'
        signature and stay untouched. Always true. */
    virtual bool KremapControlDevices (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& dspDeviceIDs,
                                       const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes,
                                       int& errorCode, juce::String& errorText);

    // --- walks over the controls, in array order ---

    /** Every vendor identifier with DSP_TYPE 1 (a control-logic parameter) of the kind-1
        controls takes the device permanent ID and the 64-bit device ID. */
    void KsetControlLogicParameterDevice (juce::uint16 permID, juce::uint64 physicalID);

    /** The object IDs (PROTOCOL) of the devices that the kind-4 (Lua driver), respectively
        kind-3 (generic protocol), controls with a generic primary identifier address; each
        appended once. */
    void KcollectLuaDriverDeviceIDs (juce::Array<int>& objectIDs) const;
    void KcollectGenericDeviceIDs (juce::Array<int>& objectIDs) const;

    /** The distinct 64-bit device IDs of the controls' vendor identifiers. */
    void KcollectDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const;

    /** Re-points the generic primary identifier of every control through the table of
        device object IDs by device permanent ID. */
    void KremapGenericParameterDevices (const KGenericDeviceObjectIDMap& objectIDs);

    /** Every control whose primary identifier is generic becomes a Lua-driver control
        (kind 4) addressing the driver's object ID; vendor and other controls stay as they
        are. Called when a driver gets a new ID or is saved. */
    void KsetLuaDriverID (juce::uint32 driverID);

    /** Puts the page's images into the panel-image configuration of a device load: the
        background first (only when named, loaded and not waiting for a new load; BG_IMAGE
        becomes the configuration's "PanelImage_<n>" and SYS is set), then, in array order,
        the pictures of every image item, button control and page button (see
        KItemImage::KaddToPanelImageConfig for the warning flag and text). The first item
        that answers false ends the walk with false; otherwise true. */
    bool KsaveImageFiles (KCalvoriaPanelImageConfig& config, int& warningFlag, juce::String& warningText);

    /** Asks every 3rd-party (kind 2) and generic-protocol (kind 3) control whose primary
        identifier has PERIODIC_READ set to read its value from the device. */
    void KreadPeriodicControls();

    /** True when the page belongs to a device whose definition has PEMBRA_CTL set, or to a
        Lua driver (the newer controllers' controls are allowed there); false otherwise and
        without an owner. */
    bool KallowsAllControlTypes() const;

    // --- background image file ---

    /** Loads the bytes of the image named by BG_IMAGE: as a file by that path, then as a
        file of that name in the application data folder, then as the compiled-in image of
        that file name. On success the image no longer waits for a load. Without a name the
        error text is the localised "No image name specified. Please retry."; when nothing
        is found, "Image File Not Found:" followed by what the last file read reported. A
        failure keeps the previous bytes. */
    bool KloadBackgroundImage (juce::String& errorText);

    /** Bytes loaded and not waiting for a new load. */
    bool KhasBackgroundImageData() const noexcept { return ! backgroundImageData.isEmpty() && ! backgroundImageChanged; }

    /** Reads an image file (the path resolved against the working directory) into the
        background image data. An empty path or a folder gives the localised "Image File Not
        Found:" with the path, a file above 2097152 bytes "Image File larger than 2M image
        size limit, size =" with its size, a file that cannot be read (also a missing one, a
        pipe or a device, never waited on) or that holds no picture the console draws "Error
        opening image file :" with the path; each answers false and keeps the previous data.
        The error text is not touched on success. */
    bool KloadImageFile (const juce::String& path, juce::String& errorText);

    /** The reading part of KloadImageFile, for every picture file named by a page, its items
        or its buttons: the file's bytes into data, only when they are a picture, with the same
        refusals and error texts (path is the text they name). */
    static bool KreadImageFile (const juce::File& file, const juce::String& path, juce::MemoryBlock& data, juce::String& errorText);

    /** Loads the page from the text of a template document: the envelope with one element of
        the kind (the first child of the root with the kind's element name, compared without
        regard to case), read with KloadXML. Text that does not parse and a document without
        such an element are logged with the kind's class name and the resource name, and give
        false. The resource loaders of the kinds that have templates hand their compiled-in
        text to it. */
    bool KloadTemplateText (const juce::String& documentText, const juce::String& resourceName);

    // --- fields ---

    const juce::String& KgetPassword() const noexcept { return password; }
    bool KhasPassword() const noexcept { return password.isNotEmpty(); }
    bool KisAutoLogout() const noexcept { return autoLogout; }
    bool KisTimeoutLogout() const noexcept { return timeoutLogout; }
    bool KisTimeoutHome() const noexcept { return timeoutHome; }
    int KgetTimeoutTime() const noexcept { return timeoutTime; }
    const juce::String& KgetBackgroundColour() const noexcept { return backgroundColour; }
    const juce::MemoryBlock& KgetBackgroundImageData() const noexcept { return backgroundImageData; }
    const juce::String& KgetBackgroundImageName() const noexcept { return backgroundImageName; }
    bool KisSystemImage() const noexcept { return systemImage; }
    bool KisBackgroundImageChanged() const noexcept { return backgroundImageChanged; }

    /** The kind's element name and class name. */
    const char* KgetPageElementName() const noexcept { return elementName; }
    const char* KgetPageClassName() const noexcept { return className; }

protected:
    /** A kind names its element and class (for the log lines), its container kind and mask
        bit (-1: accepts no mask); the page accepts COMPONENT children, offers the three sizes
        800 x 600, 1000 x 750 and 1200 x 900 and is 800 by 600 until the kind says otherwise. */
    KControlPanelContainer (const char* elementName, const char* className, int containerKind, int maskBit);

    /** The template loading of the kinds that have templates: the compiled-in resource's
        text through KloadTemplateText. */
    bool kloadTemplateResource (const juce::String& resourceName);

    /** The ten sizes of the touch-panel-style kinds, whose smaller touch panel is
        smallWidth by smallHeight (landscape; the portrait size is the same turned). */
    void ksetTouchPanelSizes (int smallWidth, int smallHeight);

    /** The background entries of the kinds that edit the background in the inspector: 154
        BG_COLOR and 155 BG_IMAGE (text). */
    void kofferBackgroundProperties (KObjectPropertyList& list, bool editFlag, bool editableFlag);

    /** Takes 154 or 155 and answers true; false for any other property. "DEFAULT" as colour
        empties it (the page then writes none and reads back "transparentBlack"); an empty
        image name empties the image data and clears the changed mark, another one sets the
        mark (its data is loaded later). The container listeners are told the new background,
        the last registered first, and the page is marked modified. */
    bool ktakeBackgroundProperty (int propertyNumber, const juce::var& value);

    /** The children that are controls, in array order. */
    juce::Array<KControlBaseComponent*> kgetControls() const;

private:
    void kcollectGenericObjectIDs (int kind, juce::Array<int>& objectIDs) const;

    const char* elementName;
    const char* className;
    int maskBit;

    juce::String backgroundColour;
    juce::MemoryBlock backgroundImageData;
    juce::String backgroundImageName;
    bool systemImage = false;
    bool backgroundImageChanged = false;
    juce::String password;
    bool autoLogout = false;
    bool timeoutLogout = false;
    bool timeoutHome = false;
    int timeoutTime = kDefaultTimeoutTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelContainer)
};
