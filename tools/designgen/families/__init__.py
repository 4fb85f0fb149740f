"""The tables of the generated documents, one module per kind: processor designs, page
templates, module pages and device panels. A family module offers documents(library): a list of (folder, file name, text)."""

from . import device_panels, module_pages, pages, processors

FAMILIES = (processors, pages, module_pages, device_panels)
