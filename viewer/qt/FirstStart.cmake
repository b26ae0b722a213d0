# Prepares a program folder for a first start: a welcome file and a
# setting.ini naming it, so the restore of the last file succeeds. Files
# already there are kept: a user's settings are never overwritten.
#
#   cmake -DPROGRAM_DIR=<folder> -DWELCOME=<welcome.txt> -P FirstStart.cmake
#
# The paths are written as the default drive map sees the host, through
# drive Z: (the whole file system).
if(NOT PROGRAM_DIR OR NOT WELCOME)
  message(FATAL_ERROR "FirstStart.cmake needs PROGRAM_DIR and WELCOME")
endif()
get_filename_component(program_dir "${PROGRAM_DIR}" ABSOLUTE)
if(NOT EXISTS "${program_dir}/welcome.txt")
  file(COPY_FILE "${WELCOME}" "${program_dir}/welcome.txt")
endif()
if(NOT EXISTS "${program_dir}/setting.ini")
  string(REPLACE "/" "\\" windows_dir "Z:${program_dir}")
  string(ASCII 13 cr)
  file(WRITE "${program_dir}/setting.ini"
    "${windows_dir}\\welcome.txt${cr}\n${windows_dir}${cr}\nz:${cr}\n")
endif()
