#pragma once

#include "proxies/KDeviceProxy.h"

/** The proxy of a device of the Calvoria family and the base of its panel proxies. So far the
    kinds exist so that project devices can tell which panel they talk to; the family's
    requests and transfers come with the family's network service. */
class KCalvoriaDeviceProxy : public KDeviceProxy
{
public:
    explicit KCalvoriaDeviceProxy (std::unique_ptr<KDeviceID> identity);
    ~KCalvoriaDeviceProxy() override;

    /** Remote command 17 of the touch and PC panels: panel image, image list, device name. */
    static constexpr int kLoadPanelConfigCommand = 17;

    /** Remote command 18 of the mini panel: mini-panel image, schematic image, device name,
        true. */
    static constexpr int kLoadMiniPanelConfigCommand = 18;

    /** Remote command 20 of the site master: web-file list, page image list, device name. */
    static constexpr int kLoadSiteManagerCommand = 20;

    /** True when the device reports no password or the local password the console keeps for
        it is the device's; false without a record of the family. */
    bool KisLocalPasswordValid() const;

    /** Keeps the text as the record's local password; true when force is set or the device
        takes it (no device password, or the text is it); false without a record of the
        family. */
    bool KsetLocalPassword (const juce::String& password, bool force);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDeviceProxy)
};

/** The proxy of a touch panel; command 17 loads "TouchPanel.xml" and the page images. */
class KCalvoriaTouchDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaTouchDeviceProxy)
};

/** The proxy of a PC panel; command 17 loads "PCPanel.xml". */
class KCalvoriaPCDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPCDeviceProxy)
};

/** The proxy of a mini panel; command 18 loads the mini-panel configuration. */
class KCalvoriaMiniDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaMiniDeviceProxy)
};

/** The proxy of a site master; command 20 sends the listed configuration files, the web
    resources whose copy on the controller differs, the page images and the name, then asks
    the controller to reload. */
class KCalvoriaSMDeviceProxy : public KCalvoriaDeviceProxy
{
public:
    using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaSMDeviceProxy)
};
