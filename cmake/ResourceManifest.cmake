# Run at build time (cmake -P): lists every file of the packed resources and of the song set
# beside them into ASSETS/manifest, paths relative to ASSETS, so the game can tell a whole
# resource tree from a partial one at start. Written only when the list changes.
#   cmake -DASSETS=<build>/assets -DSONGS=<build>/songserver -P ResourceManifest.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE assets RELATIVE "${ASSETS}" "${ASSETS}/*")
list(REMOVE_ITEM assets manifest)
file(GLOB_RECURSE songs RELATIVE "${ASSETS}" "${SONGS}/*")
set(lines ${assets} ${songs})
list(SORT lines)
list(JOIN lines "\n" text)
set(text "# laneshot resource manifest: every file of a whole tree, relative to this folder\n${text}\n")
set(out "${ASSETS}/manifest")
if(EXISTS "${out}")
  file(READ "${out}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${out}" "${text}")
