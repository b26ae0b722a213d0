# The recording plug-in and its variants. Each is a file named npdjvu.dll in
# a folder of its own: plugins/<variant>/Plugins/npdjvu.dll, so that a
# browser path "plugins/<variant>/browser.exe" leads to it.
set(RECORDING_PLUGIN_ROOT ${CMAKE_BINARY_DIR}/tests/control/plugins)
set(RECORDING_PLUGIN_VARIANTS
  "full:"
  "no_getentrypoints:OMIT_NP_GetEntryPoints"
  "fail_getentrypoints:FAIL_NP_GetEntryPoints"
  "no_initialize:OMIT_NP_Initialize"
  "fail_initialize:FAIL_NP_Initialize"
  "no_shutdown:OMIT_NP_Shutdown"
  "no_pagescount:OMIT_djvup_GetDocPagesCount"
  "no_redraw:OMIT_djvup_Redraw"
  "no_errorfunc:OMIT_djvup_ErrorFunc"
  "no_eventfunc:OMIT_djvup_EventFunc"
  "no_complexeventfunc:OMIT_djvup_ComplexEventFunc"
  "no_dohyperlink:OMIT_djvup_DoHyperlink"
  "no_setpasswordfunc:OMIT_djvup_SetPasswordFunc"
  "no_debuginfo:OMIT_djvup_WriteDebugInfoToFile"
  "fail_initialize_no_password:FAIL_NP_Initialize,OMIT_djvup_SetPasswordFunc")
set(RECORDING_PLUGIN_TARGETS)
foreach(entry IN LISTS RECORDING_PLUGIN_VARIANTS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 variant)
  list(LENGTH parts count)
  set(defines)
  if(count GREATER 1)
    list(GET parts 1 defs)
    string(REPLACE "," ";" defines "${defs}")
  endif()
  set(target recording_plugin_${variant})
  add_library(${target} MODULE ${CMAKE_SOURCE_DIR}/tests/control/host/RecordingPlugin.cpp)
  target_compile_definitions(${target} PRIVATE ${defines})
  target_link_libraries(${target} PRIVATE plugin_contract)
  target_link_options(${target} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/tests/control/host/RecordingPlugin.map)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "npdjvu" SUFFIX ".dll"
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/control/host/RecordingPlugin.map
    LIBRARY_OUTPUT_DIRECTORY ${RECORDING_PLUGIN_ROOT}/${variant}/Plugins)
  list(APPEND RECORDING_PLUGIN_TARGETS ${target})
endforeach()
add_custom_target(recording_plugins DEPENDS ${RECORDING_PLUGIN_TARGETS})
