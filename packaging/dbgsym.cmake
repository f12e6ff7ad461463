# Run by CPack on the staged package tree before the package is built, the
# way Debian's dh_strip treats a package: every ELF program is shipped
# stripped (symbols, .comment and .note go), its debug information goes to
# /usr/lib/debug/.build-id/<xx>/<rest of the build id>.debug in the
# <package>-dbgsym package next to the package, where gdb finds it through
# the program's build id (the program also names it in a .gnu_debuglink).
#
# Built here rather than by CPack's own debuginfo option, whose package
# lists absolute build paths in its md5sums, installs the debug files
# executable and carries no documentation directory.
set(_root "${CPACK_TEMPORARY_DIRECTORY}")
set(_dbg_root "${CPACK_TEMPORARY_DIRECTORY}-debug-symbols")
set(_name "${CPACK_PACKAGE_NAME}")
set(_version "${CPACK_PACKAGE_VERSION}")
if(CPACK_DEBIAN_PACKAGE_VERSION)
  set(_version "${CPACK_DEBIAN_PACKAGE_VERSION}")
endif()

find_program(_objcopy objcopy REQUIRED)
find_program(_readelf readelf REQUIRED)
find_program(_dpkg dpkg REQUIRED)
find_program(_dpkg_deb dpkg-deb REQUIRED)

function(run)  # command...; fails the packaging when the command fails
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    string(REPLACE ";" " " _cmd "${ARGN}")
    message(FATAL_ERROR "dbgsym: '${_cmd}' failed: ${_out}${_err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${_dbg_root}")
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${_root}/*")
list(SORT _files)
set(_build_ids "")
foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_file}")
    continue()
  endif()
  file(READ "${_file}" _magic LIMIT 4 HEX)
  if(NOT _magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND env LC_ALL=C ${_readelf} -n "${_file}" OUTPUT_VARIABLE _notes)
  if(NOT _notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "dbgsym: ${_file} has no build id")
  endif()
  set(_debug_dir "${_dbg_root}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}")
  set(_debug "${_debug_dir}/${CMAKE_MATCH_2}.debug")
  list(APPEND _build_ids "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  file(MAKE_DIRECTORY "${_debug_dir}")
  run(${_objcopy} --only-keep-debug --compress-debug-sections "${_file}" "${_debug}")
  file(CHMOD "${_debug}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  run(${_objcopy} --strip-all --remove-section=.comment --remove-section=.note "${_file}")
  run(${_objcopy} --add-gnu-debuglink=${_debug} "${_file}")
endforeach()
if(NOT _build_ids)
  return()
endif()

# The package: its documentation is the package's own, its md5sums and
# control file as dpkg-deb expects them.
execute_process(COMMAND ${_dpkg} --print-architecture OUTPUT_VARIABLE _arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(MAKE_DIRECTORY "${_dbg_root}/usr/share/doc" "${_dbg_root}/DEBIAN")
file(CREATE_LINK "${_name}" "${_dbg_root}/usr/share/doc/${_name}-dbgsym" SYMBOLIC)
file(GLOB_RECURSE _debug_files LIST_DIRECTORIES false RELATIVE "${_dbg_root}"
     "${_dbg_root}/usr/lib/debug/*")
list(SORT _debug_files)
set(_md5sums "")
set(_size_kib 0)
foreach(_file IN LISTS _debug_files)
  file(MD5 "${_dbg_root}/${_file}" _md5)
  string(APPEND _md5sums "${_md5}  ${_file}\n")
  file(SIZE "${_dbg_root}/${_file}" _bytes)
  math(EXPR _size_kib "${_size_kib} + (${_bytes} + 1023) / 1024")
endforeach()
file(WRITE "${_dbg_root}/DEBIAN/md5sums" "${_md5sums}")
list(JOIN _build_ids " " _build_ids)
file(WRITE "${_dbg_root}/DEBIAN/control" "Package: ${_name}-dbgsym
Source: ${_name}
Version: ${_version}
Auto-Built-Package: debug-symbols
Architecture: ${_arch}
Maintainer: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
Installed-Size: ${_size_kib}
Depends: ${_name} (= ${_version})
Section: debug
Priority: optional
Description: debug symbols for ${_name}
Build-Ids: ${_build_ids}
")
run(${_dpkg_deb} --root-owner-group -Zxz --build "${_dbg_root}"
    "${CPACK_PACKAGE_DIRECTORY}/${_name}-dbgsym_${_version}_${_arch}.deb")
