# Builds the page into OUT (a "frontend/dist" folder of the build tree) and writes the resource
# list for it. Run with cmake -P; inputs: FRONTEND, OUT, NPM, XML, STAMP.
# npm ci runs only when node_modules is missing or older than the lock file, so a build does not
# reinstall what the page's own developer is using.
set(installed "${FRONTEND}/node_modules/.package-lock.json")
set(needInstall FALSE)
if(NOT EXISTS "${installed}")
    set(needInstall TRUE)
elseif("${FRONTEND}/package-lock.json" IS_NEWER_THAN "${installed}")
    set(needInstall TRUE)
endif()
if(needInstall)
    message(STATUS "Page: npm ci")
    execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${FRONTEND}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Page: 'npm ci' failed in ${FRONTEND} (status ${status})")
    endif()
endif()

message(STATUS "Page: vite build -> ${OUT}")
execute_process(COMMAND "${NPM}" run build -- --outDir "${OUT}" --emptyOutDir
                WORKING_DIRECTORY "${FRONTEND}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Page: 'npm run build' failed in ${FRONTEND} (status ${status})")
endif()
if(NOT EXISTS "${OUT}/index.html")
    message(FATAL_ERROR "Page: the build wrote no ${OUT}/index.html")
endif()

# File names carry content hashes, so the list is made from whatever the build wrote.
get_filename_component(base "${OUT}" DIRECTORY)  # .../frontend
get_filename_component(base "${base}" DIRECTORY) # the folder holding frontend/dist
file(GLOB_RECURSE files RELATIVE "${base}" "${OUT}/*")
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/\">\n")
foreach(f IN LISTS files)
    string(REPLACE "&" "&amp;" f "${f}")
    string(APPEND xml "    <file>${f}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")
file(WRITE "${XML}" "${xml}")
file(TOUCH "${STAMP}")
