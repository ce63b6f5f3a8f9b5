# Builds one help document; run with cmake -P by help/CMakeLists.txt.
#
#   SOURCE_DIR    the document's folder: pages, style sheet, img/, the .hhp project, the .hhc TOC
#   STAGE_DIR     where chmcmd works on a copy (symbolic links resolved)
#   HTML_DIR      where the pages, the style sheet and img/ are staged for the program and install
#   PROJECT_FILE  the .hhp project's name; its [FILES] section is written here
#   CHM_FILE      the compiled file, beside the program
#   CHMCMD        chmcmd, or empty when it is not installed
#   STAMP         touched when the document is built
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${STAGE_DIR} ${HTML_DIR})
file(MAKE_DIRECTORY ${STAGE_DIR})
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(SORT files)
set(pages)
foreach(file IN LISTS files)
    if(file MATCHES "\\.(hhp|hhc)$")
        # A CHM viewer reads the title and the contents in the code page of the document's
        # language, windows-1251 for Russian; the pages say for themselves that they are UTF-8.
        execute_process(
            COMMAND iconv -f UTF-8 -t WINDOWS-1251 ${SOURCE_DIR}/${file}
            OUTPUT_FILE ${STAGE_DIR}/${file}
            RESULT_VARIABLE converted)
        if(NOT converted EQUAL 0)
            message(FATAL_ERROR "iconv cannot convert ${SOURCE_DIR}/${file} to windows-1251")
        endif()
        continue()
    endif()
    # A plain copy of what a link points to: the screenshots are links into docs/.
    configure_file(${SOURCE_DIR}/${file} ${STAGE_DIR}/${file} COPYONLY)
    if(file MATCHES "\\.(html|css|png)$")
        configure_file(${SOURCE_DIR}/${file} ${HTML_DIR}/${file} COPYONLY)
        list(APPEND pages ${file})
    endif()
endforeach()

if(NOT CHMCMD)
    get_filename_component(chm_name ${CHM_FILE} NAME)
    message(STATUS "${chm_name} is not built: chmcmd is not installed (Debian package fp-utils). "
                   "The program opens ${HTML_DIR}/index.html instead.")
    file(TOUCH ${STAMP})
    return()
endif()

# Every file of the document goes into the CHM, whether or not a page links to it.
file(READ ${STAGE_DIR}/${PROJECT_FILE} project)
if(project MATCHES "\\[FILES\\]")
    message(FATAL_ERROR "${SOURCE_DIR}/${PROJECT_FILE}: leave [FILES] out, the build writes it")
endif()
string(REGEX MATCH "Compiled file=([^\r\n]+)" compiled "${project}")
set(compiled ${CMAKE_MATCH_1})
list(JOIN pages "\n" listed)
file(WRITE ${STAGE_DIR}/${PROJECT_FILE} "${project}\n[FILES]\n${listed}\n")

file(REMOVE ${STAGE_DIR}/${compiled})
execute_process(
    COMMAND ${CHMCMD} --no-html-scan ${PROJECT_FILE}
    WORKING_DIRECTORY ${STAGE_DIR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
set(size 0)
if(EXISTS ${STAGE_DIR}/${compiled})
    file(SIZE ${STAGE_DIR}/${compiled} size)
endif()
if(NOT result EQUAL 0 OR size EQUAL 0)
    message(FATAL_ERROR "chmcmd failed on ${SOURCE_DIR}/${PROJECT_FILE} (${result}):\n${output}")
endif()
file(COPY_FILE ${STAGE_DIR}/${compiled} ${CHM_FILE})
file(TOUCH ${STAMP})
