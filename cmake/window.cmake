# The window program: the entry, App, our shell and the chart engine, with the built page laid
# into the executable as a GResource under /frontend/dist.
find_program(TRAMELIA_NPM npm)
find_program(TRAMELIA_NODE node)
find_program(TRAMELIA_GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
if(NOT TRAMELIA_NPM OR NOT TRAMELIA_NODE)
    message(FATAL_ERROR
        "The window program embeds the page, which is built with Node.js and npm, and neither "
        "was found. Install them (bash scripts/deps.sh does), or configure with "
        "-DTRAMELIA_WINDOW=OFF for the chart engine alone.")
endif()

set(pageSource ${CMAKE_SOURCE_DIR}/frontend)
set(pageRoot ${CMAKE_BINARY_DIR}/page)
set(pageOut ${pageRoot}/frontend/dist)
set(pageXml ${pageRoot}/page.gresource.xml)
set(pageStamp ${pageRoot}/page.stamp)
set(pageC ${pageRoot}/page_resources.c)

file(GLOB_RECURSE pageInputs CONFIGURE_DEPENDS
    ${pageSource}/src/* ${pageSource}/public/* ${pageSource}/index.html
    ${pageSource}/vite.config.* ${pageSource}/package.json ${pageSource}/package-lock.json)

add_custom_command(OUTPUT ${pageStamp} ${pageXml}
    COMMAND ${CMAKE_COMMAND} -DFRONTEND=${pageSource} -DOUT=${pageOut} -DNPM=${TRAMELIA_NPM}
            -DXML=${pageXml} -DSTAMP=${pageStamp} -P ${CMAKE_SOURCE_DIR}/cmake/page.cmake
    DEPENDS ${pageInputs} ${CMAKE_SOURCE_DIR}/cmake/page.cmake
    COMMENT "Building the page (npm ci when needed, then vite build)"
    VERBATIM)
add_custom_command(OUTPUT ${pageC}
    COMMAND ${TRAMELIA_GLIB_COMPILE_RESOURCES} --sourcedir=${pageRoot} --target=${pageC}
            --generate-source --c-name tramelia_page ${pageXml}
    DEPENDS ${pageStamp} ${pageXml}
    COMMENT "Embedding the page"
    VERBATIM)

add_executable(tramelia ${CMAKE_SOURCE_DIR}/main.cpp ${pageC})
target_link_libraries(tramelia PRIVATE tramelia_app shell backend)
install(TARGETS tramelia)
