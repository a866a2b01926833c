# Shared compile settings for every target of the project.
include(${CMAKE_CURRENT_LIST_DIR}/ArdelLicences.cmake)  # each module notes what it links

function(ardel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
  # GCC 12, optimising, reports -Wrestrict inside std::string concatenation where nothing can
  # overlap (GCC bug 105329, a false positive of that compiler); other builds keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
  if(ARDEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(ARDEL_SANITIZE)
  # No vptr check: JavaScriptCore, built without RTTI, calls the copies of libstdc++
  # functions our program exports, and the check then reports objects it cannot type as
  # mismatched and aborts the window.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitised executables are large; lld links them in about half the time of ld.bfd.
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ARDEL_HAS_LLD)
  if(ARDEL_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
if(ARDEL_DEVELOPMENT)
  add_compile_definitions(ARDEL_DEVELOPMENT=1)
endif()
add_compile_definitions(ARDEL_VERSION="${PROJECT_VERSION}")

# ardel_source_dir(SOURCES ...): the few files that look into the source tree get its path;
# every other compile line stays the same wherever the tree is checked out.
function(ardel_source_dir)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES COMPILE_DEFINITIONS "ARDEL_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
endfunction()

# ardel_module(NAME SOURCES ... DEPS ...): one library per src/ folder, named ardel_<NAME>.
function(ardel_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(ardel_${name} STATIC ${ARG_SOURCES})
  target_include_directories(ardel_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(ardel_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  ardel_warnings(ardel_${name})
  ardel_note_linked_files(ardel_${name})
endfunction()

# ardel_test(NAME SOURCES ... DEPS ...): one GoogleTest executable registered with CTest.
function(ardel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  ardel_warnings(${name})
  # Parameterised cases are named by their suffix alone, without a dump of the value.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "ARDEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${ARG_ENV}")
endfunction()
