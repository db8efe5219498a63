# The layers, and the folders each one sees: its own and those below it. Includes are spelled
# from the repository root ("ega/ega.h"), and a target's include path is its layer's root: a
# folder under build/layers/<layer>/ that holds links to exactly those folders, so an include
# that runs upward does not compile. The desktop build (CMakeLists.txt) and the page's
# (web/CMakeLists.txt) both make their roots and their libraries from this table.
#
#   quivenal/  regrid/   the programs: see the host, the libraries and the PC
#      common/           shared code: sees ega/ and the PC
#      ega/   host/      the drawing library; the window, headless, the page, start-up:
#                        each sees the PC, neither sees the other
#       pc/              the emulated PC: sees base/
#      base/             text and numbers
set(LAYER_base base)
set(LAYER_pc base pc)
set(LAYER_host base pc host)
set(LAYER_ega base pc ega)
set(LAYER_common base pc ega common)
set(LAYER_quivenal base pc host ega common quivenal)
set(LAYER_regrid base pc host ega common regrid)
# Input for tests, benchmarks and fuzz targets (host/testing/): a part of the host.
set(LAYER_testing base pc host)
# The makers of the shipped fonts and maps: they draw and write through the libraries.
set(LAYER_tools base pc ega common tools)
# The fuzz targets' in-memory files: they feed both programs.
set(LAYER_fuzz base pc host ega common quivenal regrid fuzz)

get_filename_component(QUIVENAL_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Makes the include root of each layer named: ${layer}_ROOT.
function(layer_roots)
    foreach(layer ${ARGN})
        if(NOT DEFINED LAYER_${layer})
            message(FATAL_ERROR "cmake/layers.cmake has no layer ${layer}")
        endif()
        set(root "${CMAKE_BINARY_DIR}/layers/${layer}")
        file(REMOVE_RECURSE "${root}")
        file(MAKE_DIRECTORY "${root}")
        foreach(folder ${LAYER_${layer}})
            file(CREATE_LINK "${QUIVENAL_SOURCE_ROOT}/${folder}" "${root}/${folder}" SYMBOLIC)
        endforeach()
        set(${layer}_ROOT "${root}" PARENT_SCOPE)
    endforeach()
endfunction()

# A static library of the *.cpp files in FOLDERS (paths from the repository root, each folder
# without its subfolders), less the files named in EXCLUDE, plus SOURCES. It is compiled with
# the root of LAYER as its include path, which its users see too, and links LINK.
function(folder_library name)
    cmake_parse_arguments(ARG "" "LAYER" "FOLDERS;EXCLUDE;SOURCES;LINK" ${ARGN})
    if(NOT DEFINED ${ARG_LAYER}_ROOT)
        message(FATAL_ERROR "folder_library(${name}): the root of layer '${ARG_LAYER}' is not made")
    endif()
    set(sources)
    foreach(folder ${ARG_FOLDERS})
        file(GLOB found CONFIGURE_DEPENDS "${QUIVENAL_SOURCE_ROOT}/${folder}/*.cpp")
        if(NOT found)
            message(FATAL_ERROR "folder_library(${name}): ${folder}/ holds no *.cpp")
        endif()
        list(APPEND sources ${found})
    endforeach()
    foreach(file ${ARG_EXCLUDE})
        list(FIND sources "${QUIVENAL_SOURCE_ROOT}/${file}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "folder_library(${name}): ${file} is not in its folders")
        endif()
        list(REMOVE_AT sources ${at})
    endforeach()
    add_library(${name} STATIC ${sources} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${${ARG_LAYER}_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()
