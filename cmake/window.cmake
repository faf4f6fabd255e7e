# The window programs: our GTK/WebKitGTK shell, the embedded page, start-up.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(LIBSOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
find_program(NPM npm)

set(KORVEL_WEB_DIST "${CMAKE_BINARY_DIR}/web-dist")
file(GLOB_RECURSE KORVEL_WEB_INPUTS CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/web/src/*" "${CMAKE_SOURCE_DIR}/web/public/*")
list(APPEND KORVEL_WEB_INPUTS
  "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/vite.config.ts"
  "${CMAKE_SOURCE_DIR}/web/package-lock.json" "${CMAKE_SOURCE_DIR}/web/tsconfig.json" "${KORVEL_PROFILE}")

if(KORVEL_BUILD_WEB)
  add_custom_command(
    OUTPUT "${KORVEL_WEB_DIST}/index.html"
    COMMAND ${CMAKE_COMMAND} -E env "KORVEL_PROFILE=${KORVEL_PROFILE}" "KORVEL_WEB_OUT=${KORVEL_WEB_DIST}"
            ${NPM} run --silent build
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/web"
    DEPENDS ${KORVEL_WEB_INPUTS}
    COMMENT "Building the page (vite)"
    VERBATIM)
endif()

# The bundle lists whatever the page build emitted, so it is generated after it.
set(KORVEL_GRESOURCE_XML "${CMAKE_BINARY_DIR}/korvel-web.gresource.xml")
set(KORVEL_GRESOURCE_C "${CMAKE_BINARY_DIR}/korvel-web-resources.c")
add_custom_command(
  OUTPUT "${KORVEL_GRESOURCE_C}"
  COMMAND ${CMAKE_COMMAND} -DDIST=${KORVEL_WEB_DIST} -DICON=${CMAKE_SOURCE_DIR}/data/icons/korvel-32.png
          -DOUT=${KORVEL_GRESOURCE_XML} -P ${CMAKE_SOURCE_DIR}/cmake/gresource-xml.cmake
  COMMAND ${GLIB_COMPILE_RESOURCES} --target=${KORVEL_GRESOURCE_C} --generate-source
          --c-name korvel_web "--sourcedir=${KORVEL_WEB_DIST}" "--sourcedir=${CMAKE_SOURCE_DIR}/data/icons"
          ${KORVEL_GRESOURCE_XML}
  DEPENDS "${KORVEL_WEB_DIST}/index.html" "${CMAKE_SOURCE_DIR}/data/icons/korvel-32.png"
          "${CMAKE_SOURCE_DIR}/cmake/gresource-xml.cmake"
  COMMENT "Embedding the page files"
  VERBATIM)
# An object library: the bundle registers itself from a constructor, which a
# static library would drop because nothing refers to it.
add_library(korvel_web_resources OBJECT "${KORVEL_GRESOURCE_C}")
target_link_libraries(korvel_web_resources PUBLIC PkgConfig::GTK3)
set_source_files_properties("${KORVEL_GRESOURCE_C}" PROPERTIES COMPILE_OPTIONS "-w")

file(GLOB KORVEL_SHELL_SOURCES CONFIGURE_DEPENDS src/shell/*.cpp)
add_library(korvel_shell STATIC ${KORVEL_SHELL_SOURCES})
target_include_directories(korvel_shell PUBLIC src)
target_link_libraries(korvel_shell PUBLIC PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::LIBSOUP)
# GTK/GLib headers are C: their macros trip the C++ style warnings.
target_compile_options(korvel_shell PRIVATE -Wno-old-style-cast -Wno-conversion -Wno-pedantic)

foreach(variant IN ITEMS korvel-desktop-wallet korvel-desktop-wallet-automation)
  add_executable(${variant} src/main/wallet_main.cpp)
  target_link_libraries(${variant} PRIVATE korvel_core korvel_shell korvel_web_resources)
  target_compile_options(${variant} PRIVATE -Wno-old-style-cast)
endforeach()
target_compile_definitions(korvel-desktop-wallet-automation PRIVATE KORVEL_AUTOMATION=1)
target_compile_definitions(korvel-desktop-wallet PRIVATE
  $<$<OR:$<CONFIG:Debug>,$<BOOL:${KORVEL_SANITIZE}>>:KORVEL_DEVELOPER_TOOLS=1>)
