"""One module per compiled-in definition document, in the order the libraries load them.

Each module names its document (DOCUMENT, the file under resources/embedded/definitions),
describes it (COMMENT) and builds its definitions from its data table (definitions()).
A new document joins by adding its module here, in its load position.
"""

from . import (io_points, links, device_models, processors, io_boards, controls, containers,
               editors, mini_panels, aw_modules, dsp_modules, ctl_blocks, system_components,
               calvoria_devices, pembra_devices, third_party_devices, third_party_controls,
               generic_controls, generic_protocols)

FAMILIES = (
    io_points, links, device_models, processors, io_boards, controls, containers, editors,
    mini_panels, aw_modules, dsp_modules, ctl_blocks, system_components, calvoria_devices,
    pembra_devices, third_party_devices, third_party_controls, generic_controls, generic_protocols,
)
