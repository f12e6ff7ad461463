# Installation of the printer driver and its Debian package.
#
# Installed (paths for the default CUPS_SERVERBIN, CUPS_DATADIR, MORV_PREFIX):
#   /usr/lib/cups/filter/   jbigtozql-749d, jbigtozql-847d, morvrastertojbig
#   /usr/share/cups/model/morv/   QZP749.ppd, QZP847.ppd (lpadmin -m morv/QZP749.ppd)
#   /usr/share/cups/mime/   morv.types, morv.convs
#   /opt/morv/a4doubleprinter/bin/qzpdouble_cancel_job
#   /opt/morv/a4doubleprinter/bin/WaterMark/WaterMark1*.bmp, WaterMark1200*.bmp  (blank watermark templates)
# and made at installation (the postinst script below, or the same script run
# by `cmake --install`), because their owners and modes matter and their
# contents belong to the machine:
#   /opt/morv/a4doubleprinter/bin/                       root  0755
#     PrinterState_qzpdouble      lp:lp 0644  written by the filter only
#     qzpdouble_print_log         lp:lp 0640  the filter appends; holds users'
#                                             document titles, so not world-readable
#     duplexFlagInfo_qzpdouble    lp:lp 0666  the filter writes it, the status
#                                             monitor of every desktop user reads it
#                                             and writes its turn-over confirmation
#     .ad/                        root  0755  the settings tool's administrator
#                                             password; every user reaches it
#       .ppds_qzpdouble           root  0666  Base64 of the password, "6391"
#                                             when first installed; kept by
#                                             upgrades.  Shared by every user of
#                                             the computer, so any local user can
#                                             change the administrator password
#     WaterMark/                  root  0777  the watermark designer of every desktop
#                                             user replaces the outputs in it: it writes
#                                             each to a new file beside it and renames
#                                             that over the output, so that the
#                                             converter never reads a half-written
#                                             one, and a rename needs a directory the
#                                             user may write to.  Not sticky: with the
#                                             sticky bit only the user who wrote an
#                                             output (or root) could replace it, and
#                                             the first copies belong to root.  Every
#                                             user may thus also replace the templates;
#                                             the designer and the converter treat the
#                                             folder's pictures as untrusted (size
#                                             limits, regular files only, no links).
#       WaterMark1*.bmp, WaterMark1200*.bmp  root 0644  blank templates (package files)
#       WaterMarkd*.bmp           root  0644  the outputs, copies of the templates until a
#                                             user generates a watermark (then that
#                                             user's, 0644); kept when present, so an
#                                             upgrade keeps the design
#   /opt/morv/a4doubleprinter/tmp/                       root  0755
#     printfiles/                 lp:lp 0750  the converter writes the page files,
#                                             the filter and the cancel program
#                                             remove them; nobody else looks in
# The filters run as CUPS's user lp.  Existing state files are kept (their
# owners and modes are set again); purging the package removes them.
#
# The Debian package ships its programs stripped; their symbols go to the
# morv-a4doubleprinter-dbgsym package (files under /usr/lib/debug/.build-id/,
# found by gdb through the programs' build ids), so that a crash a user
# reports can still be read.  The package carries the copyright file and
# changelog in /usr/share/doc/morv-a4doubleprinter/ and lintian's overrides
# for the files under /opt.

install(TARGETS jbigtozql-749d jbigtozql-847d
        DESTINATION ${CUPS_SERVERBIN}/filter
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The scheduler reads the mime rules, and with them which filters exist, when
# it starts or reloads.  Maintainer scripts tell a running scheduler through
# the init system's own tools, which honour the machine's policy-rc.d, and
# never start a stopped one.  The SysV script reloads (cupsd re-reads once
# the running jobs have ended); Debian's cups.service has no reload, so under
# systemd it is restarted if it runs.  A scheduler that cannot be told fails
# neither installation nor removal: the new rules apply from its next start.
set(MORV_RELOAD_SCHEDULER [=[reload_scheduler() {
    [ -z "${MORV_INSTALL_ROOT:-}" ] && [ -z "${DPKG_ROOT:-}" ] || return 0
    if [ -d /run/systemd/system ]; then
        deb-systemd-invoke try-restart cups.service \
            || echo "cups.service was not restarted; restart it to use the MORV printer types" >&2
    elif [ -x /etc/init.d/cups ] && invoke-rc.d --quiet cups status >/dev/null 2>&1; then
        invoke-rc.d cups force-reload \
            || echo "cups was not reloaded; reload it to use the MORV printer types" >&2
    fi
}]=])

set(MORV_POSTINST ${CMAKE_CURRENT_BINARY_DIR}/packaging/postinst)
file(CONFIGURE OUTPUT ${MORV_POSTINST} @ONLY CONTENT [=[#!/bin/sh
# Shared files of the MORV A4 two-colour printer driver: created empty when
# missing, owners and modes set in every case.  MORV_INSTALL_ROOT puts the
# tree below another root (a staged `cmake --install` with DESTDIR).
set -e

@MORV_RELOAD_SCHEDULER@

BASE="${MORV_INSTALL_ROOT:-}@MORV_PREFIX@"
CUPS_USER=lp
CUPS_GROUP=lp

owner() {  # user:group mode path
    if [ "$(id -u)" -eq 0 ]; then
        chown "$1" "$3"
    fi
    chmod "$2" "$3"
}

shared_file() {  # name user:group mode
    [ -e "$BASE/bin/$1" ] || : > "$BASE/bin/$1"
    owner "$2" "$3" "$BASE/bin/$1"
}

# A copy of a blank watermark template as its output, when the output is
# missing.  The folder is writable by every user: the copy is made under a
# new name and renamed into place, so that nothing a user put there (a link)
# is followed.
watermark_output() {  # template output
    dir="$BASE/bin/WaterMark"
    [ -f "$dir/$1" ] && [ ! -L "$dir/$1" ] || return 0
    [ -L "$dir/$2" ] && rm -f "$dir/$2"
    [ -e "$dir/$2" ] && return 0
    tmp=$(mktemp "$dir/.$2.XXXXXX")
    cat "$dir/$1" > "$tmp"
    chmod 0644 "$tmp"
    mv -f -T "$tmp" "$dir/$2"
}

case "${1:-configure}" in
configure)
    mkdir -p "$BASE/bin" "$BASE/tmp/printfiles"
    owner root:root 0755 "$BASE"
    owner root:root 0755 "$BASE/bin"
    owner root:root 0755 "$BASE/tmp"
    owner "$CUPS_USER:$CUPS_GROUP" 0750 "$BASE/tmp/printfiles"
    shared_file PrinterState_qzpdouble "$CUPS_USER:$CUPS_GROUP" 0644
    shared_file qzpdouble_print_log "$CUPS_USER:$CUPS_GROUP" 0640
    shared_file duplexFlagInfo_qzpdouble "$CUPS_USER:$CUPS_GROUP" 0666
    # The settings tool runs as an ordinary user and cannot make these in
    # the root-owned bin/ itself.  The default password is "6391" (Base64
    # "NjM5MQ=="); an existing password is kept.
    mkdir -p "$BASE/bin/.ad"
    owner root:root 0755 "$BASE/bin/.ad"
    if [ ! -e "$BASE/bin/.ad/.ppds_qzpdouble" ]; then
        printf '%s' 'NjM5MQ==' > "$BASE/bin/.ad/.ppds_qzpdouble"
    fi
    owner root:root 0666 "$BASE/bin/.ad/.ppds_qzpdouble"
    mkdir -p "$BASE/bin/WaterMark"
    owner root:root 0777 "$BASE/bin/WaterMark"
    for paper in A4 B5 A5 A6 LTR; do
        watermark_output "WaterMark1$paper.bmp" "WaterMarkd$paper.bmp"
        watermark_output "WaterMark1200$paper.bmp" "WaterMarkd1200$paper.bmp"
    done
    # The scheduler reads filters and mime rules when it starts.
    reload_scheduler
    ;;
esac
exit 0
]=])
file(CHMOD ${MORV_POSTINST} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

# Purging the package takes the files made at installation away again.
set(MORV_POSTRM ${CMAKE_CURRENT_BINARY_DIR}/packaging/postrm)
file(CONFIGURE OUTPUT ${MORV_POSTRM} @ONLY CONTENT [=[#!/bin/sh
set -e

@MORV_RELOAD_SCHEDULER@

# The scheduler forgets the removed printer types.
if [ "${1:-}" = remove ]; then
    reload_scheduler
fi

BASE="@MORV_PREFIX@"
if [ "${1:-}" = purge ]; then
    rm -f "$BASE/bin/PrinterState_qzpdouble" "$BASE/bin/qzpdouble_print_log" "$BASE/bin/duplexFlagInfo_qzpdouble"
    # The outputs, and what a generation cut short may have left of its
    # new files ("<output>.XXXXXX") or an installation of its copies.
    rm -f "$BASE/bin/WaterMark/WaterMarkd"*.bmp "$BASE/bin/WaterMark/WaterMarkd"*.bmp.* \
        "$BASE/bin/WaterMark/.WaterMarkd"*
    rmdir "$BASE/bin/WaterMark" 2>/dev/null || true
    rm -rf "$BASE/tmp/printfiles" "$BASE/bin/.ad"
    rmdir "$BASE/tmp" "$BASE/bin" "$BASE" "$(dirname "$BASE")" 2>/dev/null || true
fi
exit 0
]=])
file(CHMOD ${MORV_POSTRM} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

# `cmake --install` sets the tree up like the package's postinst.  CPack's
# staging install must not: the package ships no state files (an upgrade
# would wipe them), dpkg runs the postinst on the target instead.
install(CODE "
  if(NOT CMAKE_INSTALL_PREFIX MATCHES \"/_CPack_Packages/\" AND NOT \"\$ENV{DESTDIR}\" MATCHES \"/_CPack_Packages/\")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env \"MORV_INSTALL_ROOT=\$ENV{DESTDIR}\" sh \"${MORV_POSTINST}\" configure
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"setting up ${MORV_PREFIX} failed\")
    endif()
  endif()
")

# ---- Debian package ------------------------------------------------------
set(MORV_PACKAGE_NAME morv-a4doubleprinter)
set(MORV_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

# The changelog's newest entry names the version being built.
file(STRINGS ${MORV_PACKAGING_DIR}/changelog MORV_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT MORV_CHANGELOG_TOP MATCHES "^${MORV_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: "
                      "${MORV_CHANGELOG_TOP}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MORV_PACKAGING_DIR}/changelog)
# Compressed without name and time stamp, so that the package builds the same
# bytes every time.
set(MORV_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
execute_process(COMMAND gzip -9 -n -c ${MORV_PACKAGING_DIR}/changelog
                OUTPUT_FILE ${MORV_CHANGELOG_GZ} RESULT_VARIABLE MORV_GZIP_RESULT)
if(NOT MORV_GZIP_RESULT EQUAL 0)
  message(FATAL_ERROR "compressing packaging/changelog failed")
endif()
install(FILES ${MORV_PACKAGING_DIR}/copyright ${MORV_CHANGELOG_GZ}
        DESTINATION /usr/share/doc/${MORV_PACKAGE_NAME})
install(FILES ${MORV_PACKAGING_DIR}/lintian-overrides
        DESTINATION /usr/share/lintian/overrides RENAME ${MORV_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MORV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR MORV)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "driver for the MORV A4 two-colour (black and red) laser printers")
set(CPACK_PACKAGE_DESCRIPTION "CUPS driver of the MORV QZP749 and QZP847 printer families: raster converter,
ZQL print filters for the QZP749D and QZP847D, printer descriptions, the
job clean-up program, the status monitor statemonitor and the settings tool
printsetup with its help documents.  Add a queue with
 lpadmin -p NAME -E -v URI -m morv/QZP749.ppd   (or morv/QZP847.ppd).")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "MORV Linux driver team <linux-driver@morv.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The CUPS chain that renders jobs into raster (pdftopdf, gstoraster) and
# the scheduler with its socket and usb backends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-daemon, cups-filters, ghostscript")
# xdg-utils: pdfReader shows the help documents through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, cups-client, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${MORV_POSTINST};${MORV_POSTRM}")
# Every file under /etc is a conffile: listed from the staged tree.
set(CPACK_MORV_CONFFILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/conffiles)
list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CPACK_MORV_CONFFILES})
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${MORV_PACKAGING_DIR}/conffiles.cmake)
# Stripped programs in the package, their symbols in the -dbgsym package.
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${MORV_PACKAGING_DIR}/dbgsym.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A shipped driver reads no test seams from its environment: cpack refuses
# a build configured with them.
set(CPACK_MORV_TEST_SEAMS ${MORV_TEST_SEAMS})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/checks.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} [=[
if(CPACK_MORV_TEST_SEAMS)
  message(FATAL_ERROR "configure the package build with -DMORV_TEST_SEAMS=OFF")
endif()
]=])
include(CPack)
