# What a user installs: the release program, its desktop entry, the logo as a
# themed icon, and the AppStream metainfo; and a Debian package of the same.
# The automation build, korvel-hostctl, the tests and the benchmarks stay in
# the build tree: they are development tools, not part of the product.
include(GNUInstallDirs)

set(KORVEL_APP_ID "org.korvel.DesktopWallet")

if(TARGET korvel-desktop-wallet)
  install(TARGETS korvel-desktop-wallet RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

install(FILES "${CMAKE_SOURCE_DIR}/data/${KORVEL_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/data/${KORVEL_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Icons carry the application identifier as their name, so the desktop entry,
# the metainfo and the icon theme agree on one name.
foreach(size IN ITEMS 16 32 48 64 128 256 512)
  install(FILES "${CMAKE_SOURCE_DIR}/data/icons/korvel-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME "${KORVEL_APP_ID}.png")
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/data/icons/korvel.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${KORVEL_APP_ID}.svg")

# The maintainer, copyright holder and home page follow the deployment profile,
# so a deployer's profile brands the package as well as the page.
string(JSON _korvel_developer GET "${KORVEL_PROFILE_JSON}" branding developer)
string(JSON _korvel_main_web_host GET "${KORVEL_PROFILE_JSON}" mainWebHost)
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" _korvel_mail_domain "${_korvel_main_web_host}")
string(REGEX REPLACE "^www\\." "" _korvel_mail_domain "${_korvel_mail_domain}")
set(KORVEL_PACKAGE_MAINTAINER "${_korvel_developer} <packages@${_korvel_mail_domain}>")
set(KORVEL_PACKAGE_DEVELOPER "${_korvel_developer}")

# What Debian asks of every package beside the program: the copyright and the
# licences of everything built into it (the page's fonts and libraries), the
# package's changelog and a manual page. Made at configure time, so that every
# install, `cmake --install` of a bare program build included, finds them.
set(_korvel_packaging "${CMAKE_BINARY_DIR}/packaging")
configure_file("${CMAKE_SOURCE_DIR}/packaging/copyright.in" "${_korvel_packaging}/copyright" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in" "${_korvel_packaging}/changelog.Debian" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/korvel-desktop-wallet.1" "${_korvel_packaging}/korvel-desktop-wallet.1" COPYONLY)
foreach(_korvel_doc IN ITEMS changelog.Debian korvel-desktop-wallet.1)
  # -n: no name or time stamp inside, so the same text gives the same bytes.
  execute_process(COMMAND gzip -9nf "${_korvel_packaging}/${_korvel_doc}" RESULT_VARIABLE _korvel_gzip)
  if(NOT _korvel_gzip EQUAL 0)
    message(FATAL_ERROR "gzip ${_korvel_doc} failed: ${_korvel_gzip}")
  endif()
endforeach()
install(FILES "${_korvel_packaging}/copyright" "${_korvel_packaging}/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/korvel-desktop-wallet")
install(FILES "${_korvel_packaging}/korvel-desktop-wallet.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME korvel-desktop-wallet)

# --- Debian package (cpack -G DEB, or `make package` at the top) -------------
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "korvel-desktop-wallet")
set(CPACK_PACKAGE_VENDOR "${_korvel_developer}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KORVEL Official Web3 Wallet & Treasury Terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "KORVEL Treasury Terminal keeps the wallet's secret on this computer, sealed
under the user's password (scrypt and AES-256-GCM), and signs transactions
itself. It shows KVL balances and transfer history, sends transfers, stakes,
votes on governance proposals, plays protected audio of music-rights NFTs,
bridges to BNB Smart Chain and claims faucet allocations.")
set(CPACK_PACKAGE_CONTACT "${KORVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${_korvel_main_web_host}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The shared libraries the program links (GTK, WebKitGTK, libsoup, OpenSSL,
# SQLite, the C++ runtime) are found by dpkg-shlibdeps from the binary itself;
# WebKitGTK in turn brings the GStreamer plugins that play the audio.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page starts in Chinese, and its own fonts are Latin only: without a CJK
# font on the system every Chinese character draws as an empty box. The web
# process runs in WebKit's bubblewrap sandbox, which the window cannot start
# without; WebKitGTK depends on bubblewrap and xdg-dbus-proxy already, and they
# are named here so that the package says what it needs itself.
# dpkg-shlibdeps adds the libraries above to this list.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-microhei, bubblewrap, xdg-dbus-proxy")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
