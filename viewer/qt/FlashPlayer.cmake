# Puts the Flash player (the npm package @ruffle-rs/ruffle, a Flash player
# written for the web) into DEST, from the npm registry, at build time. The
# viewer loads it from there and never from the network.
#
# Fails soft: without npm, without the registry or with a broken download,
# DEST stays without a player and the viewer shows Flash movies as cards of
# their header. Delete DEST and the stamp to try again.
#
#   cmake -DNPM=npm -DVERSION=x.y.z -DWORK=dir -DDEST=dir -DSTAMP=file -P FlashPlayer.cmake

set(package "@ruffle-rs/ruffle")
set(done "${DEST}/.version")
if(EXISTS "${DEST}/ruffle.js" AND EXISTS "${done}")
  file(READ "${done}" have)
  if(have STREQUAL VERSION)
    file(TOUCH "${STAMP}")
    return()
  endif()
endif()

file(REMOVE_RECURSE "${DEST}")
if(NOT NPM)
  message(STATUS "Flash player: npm not found; Flash movies show as header cards")
  file(TOUCH "${STAMP}")
  return()
endif()

file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${NPM}" install --no-audit --no-fund --no-save --no-package-lock --ignore-scripts
          --fetch-timeout=60000 --fetch-retries=1
          --prefix "${WORK}" "${package}@${VERSION}"
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 300)
set(from "${WORK}/node_modules/${package}")
if(NOT result EQUAL 0 OR NOT EXISTS "${from}/ruffle.js")
  message(WARNING "Flash player: npm could not install ${package}@${VERSION}; "
                  "Flash movies show as header cards. ${errors}")
  file(TOUCH "${STAMP}")
  return()
endif()

# The player's script, its parts and WebAssembly modules, and its licences.
file(GLOB parts "${from}/*.js" "${from}/*.wasm" "${from}/LICENSE*" "${from}/package.json")
file(MAKE_DIRECTORY "${DEST}.part")
file(COPY ${parts} DESTINATION "${DEST}.part")
file(RENAME "${DEST}.part" "${DEST}")
file(WRITE "${done}" "${VERSION}")
message(STATUS "Flash player: ${package}@${VERSION} in ${DEST}")
file(TOUCH "${STAMP}")
