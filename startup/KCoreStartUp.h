#pragma once

#include "net/KNetworkContext.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The one place where the headless core is brought up and down. The application calls
    KstartCore once at start-up, after the user interface installed its seams
    (KstartUserInterface), and KstopCore when it quits; the start-up tests and the start-up
    benchmark call the same entries. The steps follow the console's construction and its
    start-up stages in their order; the application shell moves them into its stages later,
    and every later core step (services, proxy managers, driver lists) goes in here. */
namespace KConsoleStartUp
{
    /** What the caller may choose about the start-up. */
    struct KCoreStartUpOptions
    {
        /** Folder name of the application data folder and the product name. */
        juce::String appName = "VostraConsole";
        juce::String appTitle = "Vostra Console";

        /** The two switches that the application-folder step stores in the settings. */
        bool nativeControlStringEnabled = false;
        bool webBrowserEnabled = false;

        /** Lists the computer's IPv4 addresses; by default from its network interfaces.
            Tests give a fixed list. */
        std::function<juce::StringArray()> listLocalIPAddresses;

        /** Ports, times and managers of the device services; the console's by default.
            Tests give loopback addresses, free ports and short times. */
        KNetworkContext networkContext;
    };

    /** What happened, for the caller (the shell asks the user what to do about a missing
        network interface) and for tests. */
    struct KCoreStartUpReport
    {
        /** The application data folder did not exist and was made now (the first start on
            this account). */
        bool firstStart = false;

        /** No IPv4 interface was found: the system device has no address. */
        bool noNetworkInterface = false;

        /** Every compiled-in definition document and the user files loaded. */
        bool librariesLoaded = false;

        /** The device services run (not when there is no network interface). */
        bool servicesStarted = false;
    };

    /** In this order: the edition of the build; the constructors of every core class
        registered with the object factory; the compiled-in definition documents installed
        as the libraries' source; the application folders and the settings file (on the
        first start the region becomes 6 and the start-up dialog is switched off, and the
        settings are saved); the computer's addresses and the system device with its file;
        the definition libraries; the device services with the first discovery, unless there
        is no network interface. The console runs the same steps one by one in its stages.
        Message thread. */
    KCoreStartUpReport KstartCore (const KCoreStartUpOptions& options = {});

    /** At quit: stops the device services (the console stops them earlier, before the
        network managers go), saves the settings, deletes the settings' owned objects (system
        device, look-and-feels) and clears the definition libraries. KstartCore may run again
        after it. Message thread. */
    void KstopCore();

    // The steps of KstartCore, in its order, for the console's start-up stages.

    /** The edition of the build, the core classes' constructors and the compiled-in
        definition documents as the libraries' source. */
    void KprepareCore();

    /** The application folders and the settings file; on the first start the region becomes
        6, the start-up dialog is switched off and the settings are saved. True on the first
        start. */
    bool KprepareFoldersAndSettings (const KCoreStartUpOptions& options);

    /** The computer's IPv4 addresses, from the options' lister when it has one. */
    juce::StringArray KlistLocalAddresses (const KCoreStartUpOptions& options);

    /** Makes the Calvoria identity and loads the system device file into it with the first
        address (none in offline mode) and the list; the settings hold it from then on. */
    void KloadSystemDevice (const juce::StringArray& addresses);

    /** The definition libraries, the official Lua driver list and the cache of the drivers
        the settings list; a cache error is shown in a warning box. True when the libraries
        loaded. */
    bool KloadLibraries();

    /** The options the console's stages use; tests set a fixed address list and loopback
        ports before they make a console. Message thread. */
    void KsetConsoleOptions (const KCoreStartUpOptions& options);
    const KCoreStartUpOptions& KgetConsoleOptions();

    /** Puts the console's options back to the defaults (the test programs' reset). */
    void KresetConsoleOptions();
}
