# Included from the top level: a generated source must be made in the directory of the target
# that compiles it.
# The localised text tables, turned into C++ at build time so that a translator edits only
# the TSV files.
set(_text_tables
  kInterfaceTextData 1001 ${CMAKE_SOURCE_DIR}/resources/text/interface.tsv
  kMessageTextData 510 ${CMAKE_SOURCE_DIR}/resources/text/messages.tsv
  kShortTextData 231 ${CMAKE_SOURCE_DIR}/resources/text/status.tsv)
set(_text_output ${CMAKE_BINARY_DIR}/resources/KLocalizedTextData.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources)

add_custom_command(
  OUTPUT ${_text_output}
  COMMAND console_textgen ${_text_output} ${_text_tables}
  DEPENDS console_textgen
          ${CMAKE_SOURCE_DIR}/resources/text/interface.tsv
          ${CMAKE_SOURCE_DIR}/resources/text/messages.tsv
          ${CMAKE_SOURCE_DIR}/resources/text/status.tsv
  COMMENT "Generating the localised text tables"
  VERBATIM)

target_sources(console_core PRIVATE ${_text_output})
set_source_files_properties(${_text_output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The compiled-in resources: every file under resources/embedded (sub-folders only organise
# them) becomes one entry of the resource table. The list of files is written at configure
# time so that adding or removing a file regenerates the table.
set(_resource_root ${CMAKE_SOURCE_DIR}/resources/embedded)
file(GLOB_RECURSE _resource_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${_resource_root}/*)
list(SORT _resource_files)
set(_resource_list ${CMAKE_BINARY_DIR}/resources/resource_files.txt)
string(REPLACE ";" "\n" _resource_list_text "${_resource_files}")
file(GENERATE OUTPUT ${_resource_list} CONTENT "${_resource_list_text}\n")
set(_resource_output ${CMAKE_BINARY_DIR}/resources/KResourceData.cpp)

add_custom_command(
  OUTPUT ${_resource_output}
  COMMAND console_resgen ${_resource_output} ${_resource_root}
  DEPENDS console_resgen ${_resource_list} ${_resource_files}
  COMMENT "Generating the resource table"
  VERBATIM)

target_sources(console_core PRIVATE ${_resource_output})
set_source_files_properties(${_resource_output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
