# The licence list of Settings, generated: the libraries the shipped programs link are found
# from their link libraries when the build is configured (licences/inputs.txt); the build
# turns them into Debian packages with their copyright files (scripts/system_licences.mjs,
# licences/system.json), which the front end's build packs with its own packages' licences.
# The programs themselves cannot be read for this: the front end is built into `ardel`.

set(ARDEL_LICENCE_INPUTS ${CMAKE_BINARY_DIR}/licences/inputs.txt)
set(ARDEL_SYSTEM_LICENCES ${CMAKE_BINARY_DIR}/licences/system.json)
# Header-only libraries compiled into the programs, by a header each.
set(ARDEL_HEADER_ONLY_LIBRARIES asio.hpp nlohmann/json.hpp)
# The compiler's runtime, which every program links without naming it.
set(ARDEL_RUNTIME_SONAMES libstdc++.so.6 libgcc_s.so.1 libm.so.6 libc.so.6)

# The rule that makes licences/system.json; the front end's build depends on it.
function(ardel_system_licences_rule)
  find_program(ARDEL_NODE node REQUIRED)
  set(depends ${ARDEL_LICENCE_INPUTS} ${CMAKE_SOURCE_DIR}/scripts/system_licences.mjs ${CMAKE_SOURCE_DIR}/LICENSE)
  # Installing or upgrading a package makes the list again.
  if(EXISTS /var/lib/dpkg/status)
    list(APPEND depends /var/lib/dpkg/status)
  endif()
  add_custom_command(OUTPUT ${ARDEL_SYSTEM_LICENCES}
    COMMAND ${ARDEL_NODE} ${CMAKE_SOURCE_DIR}/scripts/system_licences.mjs ${ARDEL_LICENCE_INPUTS}
            ${ARDEL_SYSTEM_LICENCES}
    DEPENDS ${depends}
    COMMENT "Listing the licences of the libraries the programs link"
    VERBATIM)
endfunction()

# The library files an imported target brings into a link, appended to `files_var`. Imported
# targets are seen only in the folder that found them, so this runs there.
function(_ardel_imported_files item files_var)
  set(files ${${files_var}})
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  if(TARGET ${item})
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      return()
    endif()
    get_target_property(type ${item} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(location ${item} IMPORTED_LOCATION)
      get_target_property(configurations ${item} IMPORTED_CONFIGURATIONS)
      if(NOT location AND configurations)
        list(GET configurations 0 first)
        get_target_property(location ${item} IMPORTED_LOCATION_${first})
      endif()
      if(location)
        list(APPEND files ${location})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS interface)
      if(NOT link STREQUAL item)
        _ardel_imported_files("${link}" files)
      endif()
    endforeach()
  elseif(IS_ABSOLUTE "${item}" AND item MATCHES "\\.(so(\\.[0-9.]+)?|a)$")
    list(APPEND files ${item})
  endif()
  set(${files_var} ${files} PARENT_SCOPE)
endfunction()

# Notes on `target` the library files that its imported link libraries bring in, for the
# licence list. Called in the folder that defines the target, after its links are set.
function(ardel_note_linked_files target)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(files)
  foreach(link IN LISTS links)
    _ardel_imported_files("${link}" files)
  endforeach()
  set_property(TARGET ${target} PROPERTY ARDEL_LINKED_FILES ${files})
endfunction()

# Adds to `files_var` the noted library files of `target` and of the project's libraries it links.
function(_ardel_linked_files target files_var)
  get_property(visited GLOBAL PROPERTY _ardel_licence_visited)
  set(files ${${files_var}})
  if(NOT target IN_LIST visited)
    set_property(GLOBAL APPEND PROPERTY _ardel_licence_visited ${target})
    get_target_property(noted ${target} ARDEL_LINKED_FILES)
    if(noted)
      list(APPEND files ${noted})
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(TARGET ${link})
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          _ardel_linked_files(${link} files)
        endif()
      endif()
    endforeach()
  endif()
  set(${files_var} ${files} PARENT_SCOPE)
endfunction()

# Writes licences/inputs.txt for the programs that ship: their own licence, the libraries they
# link (shared ones as runtime packages, static ones as compiled in), the compiler's runtime and
# the header-only libraries. Rewritten only when it changes.
function(ardel_write_licence_inputs)
  set_property(GLOBAL PROPERTY _ardel_licence_visited "")
  set(files)
  foreach(program IN LISTS ARGN)
    _ardel_linked_files(${program} files)
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(soname IN LISTS ARDEL_RUNTIME_SONAMES)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${soname}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}")
      message(FATAL_ERROR "the compiler does not find its runtime library ${soname}")
    endif()
    list(APPEND files ${found})
  endforeach()
  set(content "program Ardel\t${PROJECT_VERSION}\tGPL-3.0-or-later\t${CMAKE_SOURCE_DIR}/LICENSE\n")
  foreach(file IN LISTS files)
    if(file MATCHES "\\.a$")
      string(APPEND content "program-file ${file}\n")
    else()
      string(APPEND content "runtime ${file}\n")
    endif()
  endforeach()
  foreach(header IN LISTS ARDEL_HEADER_ONLY_LIBRARIES)
    string(MAKE_C_IDENTIFIER "ARDEL_HEADER_${header}" variable)
    find_file(${variable} ${header} REQUIRED)
    string(APPEND content "program-file ${${variable}}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${ARDEL_LICENCE_INPUTS} CONTENT "${content}" @ONLY)
endfunction()
