# Warning and sanitizer flags live on interface targets, not in global flags.
add_library(laneshot_flags INTERFACE)
target_compile_options(laneshot_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wno-missing-field-initializers)
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O3 (its bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(laneshot_flags INTERFACE -Wno-restrict)
endif()
if(LANESHOT_WERROR)
  target_compile_options(laneshot_flags INTERFACE -Werror)
endif()
if(LANESHOT_SANITIZE)
  target_compile_options(laneshot_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(laneshot_flags INTERFACE -fsanitize=address,undefined)
endif()
if(LANESHOT_TSAN)
  target_compile_options(laneshot_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(laneshot_flags INTERFACE -fsanitize=thread)
endif()
# The fuzz preset: every library gets libFuzzer's coverage instrumentation; the harnesses
# under fuzz/ link the fuzzer itself.
if(LANESHOT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LANESHOT_FUZZ needs clang (the fuzz preset sets it)")
  endif()
  target_compile_options(laneshot_flags INTERFACE -fsanitize=fuzzer-no-link)
  # Clang 14 cannot assemble a coroutine's split parts with UBSan's function-type check and
  # the fuzzer's coverage together ("Cannot represent a difference across sections"); the
  # check is only for calls through mistyped function pointers, which the asan preset's
  # GCC UBSan build does not have either.
  target_compile_options(laneshot_flags INTERFACE -fno-sanitize=function)
endif()
target_include_directories(laneshot_flags INTERFACE ${PROJECT_SOURCE_DIR})
