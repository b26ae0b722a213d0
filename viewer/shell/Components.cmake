# The support files the panes need, shipped beside the program: at start
# the viewer copies each one missing from the system folder (the reduced
# program's list has MCI32.oca in place of flash.oca). Here they are small
# placeholder files.
#
# viewer_copy_components(<target>) copies them next to the target's binary
# after every build of it, so the build tree's program folder is complete.
set(VIEWER_COMPONENT_FILES
  ieframe.oca Gif89.dll Gif89.oca ieframe.dll flash.oca
  flash.ocx MCI32.DEP MCI32.oca MCI32.ocx RICHTX32.DEP RICHTX32.ocx)
set(VIEWER_COMPONENTS_DIR ${CMAKE_CURRENT_LIST_DIR}/components)

function(viewer_copy_components target)
  set(files "")
  foreach(f IN LISTS VIEWER_COMPONENT_FILES)
    list(APPEND files ${VIEWER_COMPONENTS_DIR}/${f})
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
