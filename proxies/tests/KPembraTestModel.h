/*
 * Builds a device model and a matching definition from XML made in memory, so a test needs no
 * definition files. The constructor loads the model document into a library manager of the
 * object's own, then parses a definition with the same boot ID against that manager and checks
 * that it found its model. The finished definition goes to a scoped registration, which ends with
 * the object.
 */
#pragma once

#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace KPembraProxyTest
{
    /** One Pembra device definition with a device model of the boot ID and newest firmware,
        registered for the life of the object (make it after the proxy's world, whose
        process-state reset must not outlive the definitions). */
    class KTestModel
    {
    public:
        explicit KTestModel (const char* bootID = "0x5020", const char* newestFirmware = "7.0")
        {
            const std::string document = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KELVAN>\r\n"
                                                      "<KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\r\n<LIBRARY>\r\n"
                                                      "<DEFINITION ID=\"249102\" NAME=\"MODEL_PDF\" DESC=\"Model\" CAT1=\"HIDDEN\" CAT2=\"MODEL\""
                                                      " BOOT_ID=\"")
                                       + bootID + "\" PROXY_ID=\"300007\" CPU_FW=\"" + newestFirmware
                                       + "\"></DEFINITION>\r\n</LIBRARY>\r\n</KELVAN>\r\n";
            KUtility::KsetDefinitionDocumentLookup ([&document] (const char* name) -> KDefinitionDocumentBytes {
                if (std::string (name) != "PembraDSPProxyModels_xml")
                    return {};
                /* The size counts the terminating zero that c_str() guarantees, hence the + 1. */
                return { document.c_str(), document.size() + 1 };
            });
            const bool loaded = models.KgetLibrary (K_LIBRARY_DEVICE_MODEL).KloadLibraryXML ("PembraDSPProxyModels_xml");
            /* The lookup refers to the local document, so it is replaced before the constructor
               returns; left in place, a later lookup would read a destroyed string. */
            KUtility::KsetDefinitionDocumentLookup ({});
            EXPECT_TRUE (loaded);

            auto element = juce::parseXML (juce::String ("<DEFINITION ID=\"701201\" NAME=\"PDF_DSP\" DESC=\"Processor\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"")
                                           + bootID + "\"/>");
            auto made = std::make_unique<KPembraDeviceDefinition> (&models);
            EXPECT_EQ (701201, made->KloadXML (element.get()));
            EXPECT_NE (nullptr, made->KgetDeviceModel());
            /* Taken before the move below, which leaves made empty. */
            definition = made.get();
            scoped = std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_PEMBRA_DEVICE, std::move (made));
        }

        const KPembraDeviceDefinition* definition = nullptr;

    private:
        /* Declared before scoped and so destroyed after it: the definition was built with a
           pointer to this manager. */
        KDefinitionLibraryManager models;
        std::unique_ptr<KTest::KScopedDefinition> scoped;
    };
}
