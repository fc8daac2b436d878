# Installs the build into a scratch prefix and checks that everything a desktop needs landed:
# both programs and the chart command's pattern writer, the launcher entry, the icon and the
# metainfo and the chart file's MIME type; and that the installed chart command finds its pattern writer.
# cmake -DBUILD_DIR=... -DPREFIX=... -DPHOTO=... -P install_layout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(path bin/tramelia bin/tramelia-chart libexec/tramelia/tramelia-chart-pattern
             share/applications/tramelia.desktop
             share/icons/hicolor/scalable/apps/tramelia.svg
             share/metainfo/app.tramelia.Tramelia.metainfo.xml
             share/mime/packages/tramelia.xml)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "cmake --install left out ${path}")
    endif()
endforeach()
foreach(program bin/tramelia bin/tramelia-chart libexec/tramelia/tramelia-chart-pattern)
    file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PREFIX}/${program}"
         UNRESOLVED_DEPENDENCIES_VAR unresolved)
    if(unresolved)
        message(FATAL_ERROR "${program} needs libraries that are not found: ${unresolved}")
    endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/tramelia-chart" pattern --width 20 "${PHOTO}"
                        "${PREFIX}/pattern.pdf"
                RESULT_VARIABLE patterned ERROR_VARIABLE complaint)
if(NOT patterned EQUAL 0 OR NOT EXISTS "${PREFIX}/pattern.pdf")
    message(FATAL_ERROR "the installed tramelia-chart pattern failed (${patterned}): ${complaint}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
