# Compiler warnings as a target. Every target of the project links
# fragtally_warnings (fragtally_link_warnings() below does it for all of
# them), so the flags live in one place instead of in global compile options.
#
#   -Wall -Wextra -Wpedantic            always
#   -Wshadow -Wconversion -Wsign-conversion
#                                       unless -DFRAGTALLY_STRICT_WARNINGS=OFF
#   -Werror                             with -DFRAGTALLY_WERROR=ON
#
# The whole tree builds clean with the strict set, with GCC and with clang;
# switch it off only to build with a compiler that finds more to say.

option(FRAGTALLY_WERROR "Treat compiler warnings as errors" OFF)
option(FRAGTALLY_STRICT_WARNINGS "Strict warnings (-Wshadow -Wconversion -Wsign-conversion)" ON)

add_library(fragtally_warnings INTERFACE)
target_compile_options(fragtally_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  "$<$<BOOL:${FRAGTALLY_STRICT_WARNINGS}>:-Wshadow;-Wconversion;-Wsign-conversion>"
  # GCC 12 warns of overlapping copies inside std::string that cannot
  # happen (GCC bug 105329, fixed in GCC 13); the warning is silenced rather
  # than the code bent around it.
  "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>"
  "$<$<BOOL:${FRAGTALLY_WERROR}>:-Werror>")

# Links fragtally_warnings to every target that compiles code, in the given
# folder and all folders below it: called once, at the end of the top-level
# CMakeLists.txt, so a new target cannot be forgotten. It links with the
# keyword form (PRIVATE), so every target_link_libraries of the project must
# use a keyword too; CMake refuses a target that mixes the two forms.
function(fragtally_link_warnings dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE fragtally_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    fragtally_link_warnings("${subdir}")
  endforeach()
endfunction()
