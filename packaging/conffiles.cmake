# Run by CPack on the staged package tree before the package is built: every
# file that the package installs under /etc is a configuration file of the
# machine's administrator (as in any Debian package), so dpkg keeps the
# administrator's changes on upgrade and removes the file only on purge.
# Writes the package's "conffiles" control file.
file(GLOB_RECURSE _etc_files LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/etc/*")
list(SORT _etc_files)
set(_conffiles "")
foreach(_file IN LISTS _etc_files)
  string(APPEND _conffiles "/${_file}\n")
endforeach()
file(WRITE "${CPACK_MORV_CONFFILES}" "${_conffiles}")
