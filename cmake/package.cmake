# SPDX-License-Identifier: MIT
# What `cmake --install` puts under a prefix for commands built on the exchange library: the
# static libraries platform, text, geometry and exchange, their public headers under
# include/g513/ (installed by each folder's own list), a CMake package G513 with the targets
# G513::platform, G513::text, G513::geometry and G513::exchange, and a pkg-config file g513.pc.
# Both find everything relative to where they lie, so the prefix can be moved or chosen at install
# time.
include(CMakePackageConfigHelpers)

set(G513_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/G513)

foreach(part platform text geometry exchange)
    set_target_properties(g513_${part} PROPERTIES EXPORT_NAME ${part})
endforeach()
install(TARGETS g513_platform g513_text g513_geometry g513_exchange EXPORT G513Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT G513Targets NAMESPACE G513:: DESTINATION ${G513_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/G513Config.cmake.in
    ${PROJECT_BINARY_DIR}/package-files/G513Config.cmake INSTALL_DESTINATION ${G513_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package-files/G513ConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package-files/G513Config.cmake
    ${PROJECT_BINARY_DIR}/package-files/G513ConfigVersion.cmake DESTINATION ${G513_PACKAGE_DIR})

# The way back from the pkg-config file's folder to the prefix.
file(RELATIVE_PATH G513_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" G513_PC_TO_PREFIX "${G513_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/g513.pc.in ${PROJECT_BINARY_DIR}/package-files/g513.pc
    @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package-files/g513.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
