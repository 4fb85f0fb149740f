# console_add_generated_sources(<target> <source folder>)
# Adds the generated localised text tables and resource table to a library. Included from the
# top level of the console and of the fuzz project: a generated source must be made in the
# directory of the target that compiles it. The generators (tools/) must already be added.
function(console_add_generated_sources target source_dir)
  # The localised text tables, turned into C++ at build time so that a translator edits only
  # the TSV files.
  set(text_tables
    kInterfaceTextData 1015 ${source_dir}/resources/text/interface.tsv
    kMessageTextData 544 ${source_dir}/resources/text/messages.tsv
    kShortTextData 231 ${source_dir}/resources/text/status.tsv)
  set(text_output ${CMAKE_BINARY_DIR}/resources/KLocalizedTextData.cpp)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/resources)

  add_custom_command(
    OUTPUT ${text_output}
    COMMAND console_textgen ${text_output} ${text_tables}
    DEPENDS console_textgen
            ${source_dir}/resources/text/interface.tsv
            ${source_dir}/resources/text/messages.tsv
            ${source_dir}/resources/text/status.tsv
    COMMENT "Generating the localised text tables"
    VERBATIM)

  target_sources(${target} PRIVATE ${text_output})
  set_source_files_properties(${text_output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

  # The compiled-in resources: every file under resources/embedded (sub-folders only organise
  # them) becomes one entry of the resource table. The list of files is written at configure
  # time so that adding or removing a file regenerates the table.
  set(resource_root ${source_dir}/resources/embedded)
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${resource_root}/*)
  list(SORT resource_files)
  set(resource_list ${CMAKE_BINARY_DIR}/resources/resource_files.txt)
  string(REPLACE ";" "\n" resource_list_text "${resource_files}")
  file(GENERATE OUTPUT ${resource_list} CONTENT "${resource_list_text}\n")
  set(resource_output ${CMAKE_BINARY_DIR}/resources/KResourceData.cpp)

  # The workbook templates are kept unpacked (resources/workbooks/<name>/, one XML file per
  # part) so that a change reads as a diff; each is zipped here into <name>.xlsx, a resource
  # named <name>_xlsx. A fixed time stamp keeps the archive the same from build to build.
  set(workbook_archives)
  set(workbook_root ${source_dir}/resources/workbooks)
  foreach(workbook BOM_Excel ThirdParty_Excel)
    file(GLOB_RECURSE workbook_parts CONFIGURE_DEPENDS LIST_DIRECTORIES false
         RELATIVE ${workbook_root}/${workbook} ${workbook_root}/${workbook}/*)
    list(SORT workbook_parts)
    set(workbook_inputs)
    foreach(part IN LISTS workbook_parts)
      list(APPEND workbook_inputs ${workbook_root}/${workbook}/${part})
    endforeach()
    set(archive ${CMAKE_BINARY_DIR}/resources/workbooks/${workbook}.xlsx)
    add_custom_command(
      OUTPUT ${archive}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources/workbooks
      COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip "--mtime=2026-01-01 00:00:00 UTC" -- ${workbook_parts}
      WORKING_DIRECTORY ${workbook_root}/${workbook}
      DEPENDS ${workbook_inputs}
      COMMENT "Packing the workbook template ${workbook}"
      VERBATIM)
    list(APPEND workbook_archives ${archive})
  endforeach()

  add_custom_command(
    OUTPUT ${resource_output}
    COMMAND console_resgen ${resource_output} ${resource_root} ${workbook_archives}
    DEPENDS console_resgen ${resource_list} ${resource_files} ${workbook_archives}
    COMMENT "Generating the resource table"
    VERBATIM)

  target_sources(${target} PRIVATE ${resource_output})
  set_source_files_properties(${resource_output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
