# Installs the plug-ins and the Standalone app where Debian keeps them, and lets CPack build
# pitch-rover_<version>_amd64.deb from that (cpack -G DEB in the build folder).
#
#   /usr/lib/vst3/Pitch Rover.vst3                        the VST3 bundle
#   /usr/lib/lv2/Pitch Rover.lv2                          the LV2 bundle, with its mended Turtle
#   /usr/bin/pitch-rover                                  the Standalone app
#   /usr/share/applications/pitch-rover.desktop           its menu entry
#   /usr/share/icons/hicolor/scalable/apps/pitch-rover.svg    and icon

get_target_property(PITCHROVER_PACKAGE_VST3_BUNDLE PitchRover_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

install(DIRECTORY "${PITCHROVER_PACKAGE_VST3_BUNDLE}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "$<TARGET_FILE_DIR:PitchRover_LV2>" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:PitchRover_Standalone>" DESTINATION bin RENAME pitch-rover)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/packaging/pitch-rover.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/packaging/pitch-rover.svg" DESTINATION share/icons/hicolor/scalable/apps)

# Debian ships binaries without their symbol tables; CPack asks for that with
# CMAKE_INSTALL_DO_STRIP, which install(TARGETS) would honour but copied bundles do not.
install(CODE "set(PITCHROVER_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP AND PITCHROVER_STRIP)
        set(installed "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE libraries "${installed}/lib/vst3/Pitch Rover.vst3/*.so" "${installed}/lib/lv2/Pitch Rover.lv2/*.so")

        foreach(binary "${installed}/bin/pitch-rover" ${libraries})
            execute_process(COMMAND "${PITCHROVER_STRIP}" --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pitch-rover)
set(CPACK_PACKAGE_VENDOR "Larkfield Audio")
# Debian wants a maintainer address; the maker's real one is given when a release is built.
set(PITCHROVER_PACKAGE_MAINTAINER "Larkfield Audio <packages@larkfield-audio.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT "${PITCHROVER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI effect that walks a melodic line through a scale (VST3, LV2, Standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Pitch Rover takes the notes you play and turns them into one melodic line that walks \
through a scale: hold an anchor key and press keys above or below it to step the line up or down, \
or let the auto walk step it in time with the host's beat. The package holds the VST3 and LV2 \
plug-ins and the Standalone app.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# pitch-rover_<version>_<architecture>.deb, the architecture as dpkg reports it
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# dpkg-shlibdeps finds the libraries the binaries link; JUCE opens the X libraries itself
# when a window first appears, so those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ardour | carla | qtractor")

include(CPack)
