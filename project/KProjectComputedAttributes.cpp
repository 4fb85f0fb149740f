#include "project/KProjectComputedAttributes.h"

#include "compiler/modules/KDSPModuleXmlNames.h"
#include "foundation/KXmlNames.h"
#include "model/KObjectXmlNames.h"
#include "project/KProjectXmlNames.h"

namespace KProjectXml
{
    const std::vector<KComputedAttribute>& KgetComputedAttributes()
    {
        static const std::vector<KComputedAttribute> computed {
            // The header names the kind, the writer and the edition of the document.
            { KXmlNames::kHeader, KXmlNames::kType },
            { KXmlNames::kHeader, KXmlNames::kConsoleApp },
            { KXmlNames::kHeader, KXmlNames::kAppVersion },
            { KXmlNames::kHeader, KXmlNames::kOemId },

            // Wherever they stand: the order objects are listed in, a container's size, a
            // component's counts of points (from its definition and channels) and a point's type.
            { nullptr, KObjectXml::DISPLAY_ORDER },
            { nullptr, KObjectXml::CONTAINER_WIDTH },
            { nullptr, KObjectXml::CONTAINER_HEIGHT },
            { nullptr, KObjectXml::NUM_IN_IO },
            { nullptr, KObjectXml::NUM_OUT_IO },
            { nullptr, KObjectXml::PT },
            // Every load works out the channel offsets the file has not, so every save marks
            // them done.
            { nullptr, KObjectXml::CH_OFFSET_DONE },

            // A DSP schematic's figures, brought up to date by every save.
            { SCHEMATIC, DSP_TYPE },
            { SCHEMATIC, NUM_DSP_CORE },
            { SCHEMATIC, MIPS },
            // One memory figure per kind of memory, Memory1 to Memory7.
            { SCHEMATIC, "Memory1" },
            { SCHEMATIC, "Memory2" },
            { SCHEMATIC, "Memory3" },
            { SCHEMATIC, "Memory4" },
            { SCHEMATIC, "Memory5" },
            { SCHEMATIC, "Memory6" },
            { SCHEMATIC, "Memory7" },
            { SCHEMATIC, AUDIO_IO_BUFFER },
            { SCHEMATIC, LOGIC_IO_BUFFER },

            // A module's or control block's figures: its kind of processing, core and load.
            { KDSPModuleXml::COMPONENT, DSP_TYPE },
            { KDSPModuleXml::COMPONENT, KDSPModuleXml::CORE },
            { KDSPModuleXml::COMPONENT, KDSPModuleXml::MIPS },
            { KDSPModuleXml::COMPONENT, KDSPModuleXml::MEMORY },
        };
        return computed;
    }
}
