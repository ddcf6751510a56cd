# The version, build type and commit the game reports (laneshot --version). The version and
# the build type are known at configure time; the commit is read again at every build.
# Generated files land in <build>/generated/, included as "generated/...".
set(LANESHOT_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
string(TOLOWER "${CMAKE_BUILD_TYPE}" LANESHOT_BUILD_TYPE)
if(LANESHOT_BUILD_TYPE STREQUAL "")
  set(LANESHOT_BUILD_TYPE "unspecified")
endif()
file(CONFIGURE OUTPUT ${LANESHOT_GENERATED_DIR}/version.h CONTENT "// Generated at configure time.
#pragma once
#define LANESHOT_VERSION \"@PROJECT_VERSION@\"
" @ONLY)
file(CONFIGURE OUTPUT ${LANESHOT_GENERATED_DIR}/build_type.cpp CONTENT "// Generated at configure time.
#include \"core/BuildInfo.h\"

const char* const BuildInfo::BuildType = \"@LANESHOT_BUILD_TYPE@\";
" @ONLY)
add_custom_target(build_commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${LANESHOT_GENERATED_DIR}/build_commit.cpp
          -P ${PROJECT_SOURCE_DIR}/cmake/BuildCommit.cmake
  BYPRODUCTS ${LANESHOT_GENERATED_DIR}/build_commit.cpp
  COMMENT "Reading the commit"
  VERBATIM)
target_include_directories(laneshot_flags INTERFACE ${CMAKE_BINARY_DIR})
