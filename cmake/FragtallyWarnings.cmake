# Compiler warnings as a target. Every target of the project links
# fragtally_warnings (fragtally_link_warnings() below does it for all of
# them), so the flags live in one place instead of in global compile options.
#
#   -Wall -Wextra -Wpedantic            every target
#   -Wshadow -Wconversion -Wsign-conversion
#                                       targets marked with
#                                       fragtally_strict_warnings(target ...),
#                                       or every target with
#                                       -DFRAGTALLY_STRICT_WARNINGS=ON
#   -Werror                             with -DFRAGTALLY_WERROR=ON
#
# The strict set is per target because not all of the code takes it yet: a
# target is marked once it builds clean with it. Configure with
# -DFRAGTALLY_STRICT_WARNINGS=ON to see what is left elsewhere.

option(FRAGTALLY_WERROR "Treat compiler warnings as errors" OFF)
option(FRAGTALLY_STRICT_WARNINGS
       "Strict warnings (-Wshadow -Wconversion -Wsign-conversion) on every target, not only on those marked" OFF)

add_library(fragtally_warnings INTERFACE)
set(strict_flags -Wshadow -Wconversion -Wsign-conversion)
set(strict_wanted "$<OR:$<BOOL:${FRAGTALLY_STRICT_WARNINGS}>,$<BOOL:$<TARGET_PROPERTY:FRAGTALLY_STRICT_WARNINGS>>>")
target_compile_options(fragtally_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  "$<${strict_wanted}:${strict_flags}>"
  # GCC 12 warns of overlapping copies inside std::string that cannot
  # happen (GCC bug 105329, fixed in GCC 13); the warning is silenced rather
  # than the code bent around it.
  "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>"
  "$<$<BOOL:${FRAGTALLY_WERROR}>:-Werror>")
unset(strict_flags)
unset(strict_wanted)

# Marks targets that build clean with the strict warnings.
function(fragtally_strict_warnings)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${target} PROPERTY FRAGTALLY_STRICT_WARNINGS ON)
  endforeach()
endfunction()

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
