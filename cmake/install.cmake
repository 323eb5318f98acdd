# What `cmake --install` puts on the system and the Debian package made of
# it: the program, its menu entry, its icon in the sizes menus and docks ask
# for, and its manual page.

include(GNUInstallDirs)

install(TARGETS tendrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  # Windows programs take their arguments, file names and console text in
  # the system's code page unless the program asks for UTF-8, which is what
  # the command line and the screen get here.
  target_sources(tendrix PRIVATE ${PROJECT_SOURCE_DIR}/packaging/windows/tendrix.rc)
  return()
endif()

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${_packaging}/tendrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging}/tendrix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_packaging}/tendrix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Menus that cannot scale the SVG take a PNG of their size; they are drawn
# from the SVG, so the two never differ.
find_program(TENDRIX_RSVG_CONVERT rsvg-convert)
if(TENDRIX_RSVG_CONVERT)
  set(_pngs)
  foreach(_size 16 22 24 32 48 64 128 256)
    set(_png ${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}x${_size}/tendrix.png)
    add_custom_command(OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}x${_size}
      COMMAND ${TENDRIX_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${_packaging}/tendrix.svg
      DEPENDS ${_packaging}/tendrix.svg
      VERBATIM)
    list(APPEND _pngs ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
  add_custom_target(tendrix_icons ALL DEPENDS ${_pngs})
else()
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) is missing: only the scalable icon is installed")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tendrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tendrix developers <tendrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "priced offers for a hospital's public tender of medicines")
set(CPACK_PACKAGE_DESCRIPTION "The program with which a medicine supplier prepares its priced offer for \
a hospital's public tender: it caps net prices at the registry price, derives the discounted and \
VAT-inclusive prices exactly to the cent, prints the priced offer specification (OBR-8), copies \
the data for the national e-procurement portal, checks the bid before it is submitted, and \
exchanges offers with spreadsheets through .xlsx workbooks, dBase tables and a semicolon-separated \
file; a team can keep one tender on a PostgreSQL server.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The run-time libraries the program links (Qt's xcb and offscreen platforms
# come with libqt6gui6) and the fonts the reports are measured and printed
# with; Qt's own symbols are versioned, so it needs at least the Qt it was
# built with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libqt6core6 (>= ${Qt6_VERSION}), libqt6gui6 (>= ${Qt6_VERSION}), libqt6widgets6 (>= ${Qt6_VERSION}), libqt6printsupport6 (>= ${Qt6_VERSION}), libqt6svg6 (>= ${Qt6_VERSION}), libsqlite3-0, libsodium23, libpq5, libxlsxwriter4, libminizip1, zlib1g, fonts-dejavu-core, fonts-liberation2")
include(CPack)
