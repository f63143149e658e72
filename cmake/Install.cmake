# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of the same tree. Included once every program's target exists.
#
#   bin/Hollisk                                   the application
#   lib/hollisk/bin/<tool>                        the command-line tools
#   share/applications/Hollisk.desktop            its menu entry
#   share/icons/hicolor/scalable/apps/hollisk.svg its icon
#
# The application reads nothing from the source or build tree at run time:
# its fonts and file icons come from the system's packages, everything else
# from the boot volume. So no data of its own is installed.
include(GNUInstallDirs)

# The tools stay off PATH: "query" is far too general a name for /usr/bin,
# and the rest (addattr, catattr, setmime, ...) would sit beside the host's
# own attribute and MIME commands as if they were the host's. A folder of
# their own, in the way Debian keeps a program's private commands, is put
# on PATH by those who want them there.
set(HOLLISK_INSTALL_TOOLDIR "lib/hollisk/bin" CACHE STRING
	"Where the command-line tools are installed, relative to the prefix")

# Tools that only check a development machine.
set(HOLLISK_DEVELOPER_TOOLS smoke)

if(TARGET Hollisk)
	install(TARGETS Hollisk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
	install(FILES ${CMAKE_SOURCE_DIR}/packaging/Hollisk.desktop
		DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
	install(FILES ${CMAKE_SOURCE_DIR}/packaging/hollisk.svg
		DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Every program tools/ makes, so a tool added there is installed with no
# edit here.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
	get_property(tool_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tools PROPERTY BUILDSYSTEM_TARGETS)
	foreach(tool ${tool_targets})
		get_target_property(type ${tool} TYPE)
		if(type STREQUAL "EXECUTABLE" AND NOT tool IN_LIST HOLLISK_DEVELOPER_TOOLS)
			install(TARGETS ${tool} RUNTIME DESTINATION ${HOLLISK_INSTALL_TOOLDIR})
		endif()
	endforeach()
endif()

# ---- The Debian package (cpack -G DEB) ------------------------------------

# cpack (and the install and package targets), like `cmake --install`, take
# the build as it stands instead of first building every test and benchmark:
# a package made beside a running test suite never rebuilds what it runs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(HOLLISK_PACKAGE_MAINTAINER
	"Hollisk maintainers <maintainers@hollisk.invalid>"
	CACHE STRING "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hollisk)
set(CPACK_PACKAGE_VENDOR "Hollisk maintainers")
set(CPACK_PACKAGE_CONTACT "${HOLLISK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live browser of saved file-system queries")
# Lines of the Debian control file's width; CPack indents them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
	"Hollisk keeps saved file searches live. Files are tagged with extended"
	"attributes (an e-mail's From, a song's Artist, a contact's Company),"
	"queries over them are saved, and one window shows every saved query:"
	"a tree of the queries with their numbers of matches, and the live result"
	"list of the selected one, which follows changes on disk within half a"
	"second."
	""
	"The command-line tools that tag files, run queries and save them are"
	"installed in ${CPACK_PACKAGING_INSTALL_PREFIX}/${HOLLISK_INSTALL_TOOLDIR}.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt and C++ libraries come from dpkg-shlibdeps; these are the files the
# program opens by path or looks up by name. Without the DejaVu faces text is
# measured with a substitute, and hicolor owns the icon's folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, hicolor-icon-theme")
# Adwaita gives files their icons, xdg-utils opens them. No qt6-wayland: the
# X11 platform, through XWayland where need be, is the one the tests run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "attr")

# A source package of the checkout, should anyone make one, leaves out the
# history and every build tree.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)
