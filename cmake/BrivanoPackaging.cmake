# Install rules and the Debian package.
#
# The three programs and the maker libraries stay together in one private folder, since the
# programs start each other by their folder and find the libraries beside themselves
# (RUNPATH $ORIGIN); bin/ holds links for the two programs a user starts. Nothing of the
# tests, benchmarks or fuzzers is installed.
include(GNUInstallDirs)

# Under the multiarch folder, as Debian keeps a package's private libraries; they are not the
# linker's business, so no ldconfig runs for them.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(BRIVANO_PRIVATE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/brivano)
else()
    set(BRIVANO_PRIVATE_DIR lib/brivano)
endif()
set(brivano_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(brivano_staging ${PROJECT_BINARY_DIR}/packaging)

set(brivano_installed_programs BrivdeskP BrivalertP nvkservice)
set(brivano_linked_programs BrivdeskP BrivalertP)
if(TARGET brivano)
    list(APPEND brivano_installed_programs brivano)
    list(APPEND brivano_linked_programs brivano)
endif()
install(TARGETS ${brivano_installed_programs} RUNTIME DESTINATION ${BRIVANO_PRIVATE_DIR})
install(TARGETS orv_datetime orv_common orv_utils LIBRARY DESTINATION ${BRIVANO_PRIVATE_DIR})

file(MAKE_DIRECTORY ${brivano_staging}/bin)
foreach(program IN LISTS brivano_linked_programs)
    file(CREATE_LINK ../${BRIVANO_PRIVATE_DIR}/${program} ${brivano_staging}/bin/${program} SYMBOLIC)
    install(FILES ${brivano_staging}/bin/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Desktop integration. The type and the entry carry the names the manager writes per user
# when the system has none, so an installed package takes their place.
install(FILES ${brivano_packaging}/brivano-manager.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${brivano_packaging}/brivano-ntd.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
configure_file(${brivano_packaging}/com.vekware.brivano.metainfo.xml
    ${brivano_staging}/com.vekware.brivano.metainfo.xml @ONLY)
install(FILES ${brivano_staging}/com.vekware.brivano.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${brivano_packaging}/brivano.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
    set(brivano_icon_pngs)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${brivano_staging}/icons/${size}/brivano.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${brivano_staging}/icons/${size}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${brivano_packaging}/brivano.svg
            DEPENDS ${brivano_packaging}/brivano.svg VERBATIM)
        list(APPEND brivano_icon_pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(brivano_icons ALL DEPENDS ${brivano_icon_pngs})
else()
    message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# Manual pages and the Debian changelog, compressed as Debian ships them.
set(BRIVANO_DEB_RELEASE 1)
set(BRIVANO_DEB_VERSION ${PROJECT_VERSION}-${BRIVANO_DEB_RELEASE})
set(brivano_gzipped)
foreach(page BrivdeskP.1 BrivalertP.1)
    configure_file(${brivano_packaging}/${page} ${brivano_staging}/${page} @ONLY)
    list(APPEND brivano_gzipped ${page})
endforeach()
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/brivano.1 AND TARGET brivano)
    configure_file(${PROJECT_SOURCE_DIR}/docs/brivano.1 ${brivano_staging}/brivano.1 COPYONLY)
    list(APPEND brivano_gzipped brivano.1)
endif()
configure_file(${brivano_packaging}/changelog ${brivano_staging}/changelog.Debian @ONLY)
list(APPEND brivano_gzipped changelog.Debian)
set(brivano_gz_outputs)
foreach(file IN LISTS brivano_gzipped)
    add_custom_command(OUTPUT ${brivano_staging}/${file}.gz
        COMMAND gzip -9nf -k ${file}
        WORKING_DIRECTORY ${brivano_staging}
        DEPENDS ${brivano_staging}/${file} VERBATIM)
    list(APPEND brivano_gz_outputs ${brivano_staging}/${file}.gz)
    if(file MATCHES "\\.1$")
        install(FILES ${brivano_staging}/${file}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()
add_custom_target(brivano_gzipped_docs ALL DEPENDS ${brivano_gz_outputs})
install(FILES ${brivano_staging}/changelog.Debian.gz ${brivano_packaging}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brivano)

# The .deb: dependencies computed from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivano)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brivano developers")
set(CPACK_PACKAGE_CONTACT "Brivano developers <dev@brivano.org>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BRIVANO_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/bin)
# QtKeychain opens libsecret at run time; without it the password stays sealed with the key file.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils, qt6-translations-l10n, libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "birthday reminder for Gregorian and Chinese lunar dates")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Brivano keeps a list of people and their birthdays, Gregorian or Chinese
lunar dates with leap months, and reminds its user of today's and the
coming birthdays at login and every six hours. Small shops keep their
customer list in it, with phone numbers, membership cards and points.
The windows are in Chinese.
.
Brivano管理亲友和顾客的生日（阳历或农历，含闰月），在登录时和每六小时
提醒今天和近日过生日的人；小店可用它保存顾客名单、电话、会员卡号和积分。")
include(CPack)
