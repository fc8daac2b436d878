# Installs the build into a scratch prefix and checks that everything a desktop needs landed:
# both programs, the launcher entry, the icon and the metainfo.
# cmake -DBUILD_DIR=... -DPREFIX=... -P install_layout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(path bin/tramelia bin/tramelia-chart
             share/applications/tramelia.desktop
             share/icons/hicolor/scalable/apps/tramelia.svg
             share/metainfo/app.tramelia.Tramelia.metainfo.xml)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "cmake --install left out ${path}")
    endif()
endforeach()
foreach(program bin/tramelia bin/tramelia-chart)
    file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PREFIX}/${program}"
         UNRESOLVED_DEPENDENCIES_VAR unresolved)
    if(unresolved)
        message(FATAL_ERROR "${program} needs libraries that are not found: ${unresolved}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
