# How a folder becomes a library, a program or a test program.

# What every translation unit of ours is compiled with.
add_library(velmora_base INTERFACE)
target_include_directories(velmora_base INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
target_compile_definitions(velmora_base INTERFACE JSON_USE_IMPLICIT_CONVERSIONS=0)
target_link_libraries(velmora_base INTERFACE
    Boost::headers fmt::fmt nlohmann_json::nlohmann_json Threads::Threads)

# Only other people's headers are precompiled, so editing one of ours never rebuilds everything.
function(velmora_precompiled_header name)
    file(CONFIGURE OUTPUT ${name}.cpp CONTENT "")
    add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE velmora_base)
    target_precompile_headers(${name} PRIVATE
        <algorithm> <array> <chrono> <filesystem> <functional> <map> <memory> <mutex> <optional>
        <ranges> <set> <span> <string> <string_view> <variant> <vector>
        <boost/describe.hpp> <boost/mp11/algorithm.hpp> <fmt/format.h> <nlohmann/json.hpp> ${ARGN})

    # No two builds of a precompiled header have the same bytes, so ccache is told what is in it.
    get_target_property(headers ${name} PRECOMPILE_HEADERS)
    file(CONFIGURE OUTPUT CMakeFiles/${name}.dir/cmake_pch.hxx.gch.sum CONTENT
        "${headers} ${Boost_VERSION} ${fmt_VERSION} ${nlohmann_json_VERSION} ${GTest_VERSION}")
endfunction()
velmora_precompiled_header(velmora_pch)

# Embeds the folder's prompts/*.txt as the constants of "<folder>/prompts.hpp".
function(velmora_embed_prompts target)
    file(GLOB prompts CONFIGURE_DEPENDS prompts/*.txt)
    if(NOT prompts)
        return()
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(header ${PROJECT_BINARY_DIR}/generated/${folder}/prompts.hpp)
    set(script ${PROJECT_SOURCE_DIR}/cmake/embed_prompts.cmake)
    add_custom_command(OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DPROMPTS=${prompts}" -DHEADER=${header} -P ${script}
        DEPENDS ${prompts} ${script}
        COMMENT "Embedding the prompts of ${folder}" VERBATIM)
    target_sources(${target} PRIVATE ${header})
endfunction()

# velmora_library(<name> [SOURCES file...] [PUBLIC target...] [PRIVATE target...] [OPTIMISED])
#
# Without SOURCES it holds every .cpp at and below the folder, except main.cpp, and the folder's
# prompts. OPTIMISED is for number crunching, which is unusably slow in a debug build.
function(velmora_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg OPTIMISED "" "SOURCES;PUBLIC;PRIVATE")
    add_library(${name} STATIC)
    if(NOT arg_SOURCES)
        file(GLOB_RECURSE arg_SOURCES CONFIGURE_DEPENDS *.cpp *.hpp)
        list(FILTER arg_SOURCES EXCLUDE REGEX "/main\\.cpp$")
        velmora_embed_prompts(${name})
    endif()
    target_sources(${name} PRIVATE ${arg_SOURCES})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(${name} PUBLIC velmora_base ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    if(arg_OPTIMISED)
        target_compile_options(${name} PRIVATE -O2)
    else()
        target_precompile_headers(${name} REUSE_FROM velmora_pch)
    endif()
endfunction()

# velmora_program(<name> <library>...): the folder's main.cpp, linked with the libraries.
function(velmora_program name)
    add_executable(${name} main.cpp)
    target_link_libraries(${name} PRIVATE velmora_base ${ARGN})
    target_precompile_headers(${name} REUSE_FROM velmora_pch)
    add_dependencies(${name} velmora_resources)
endfunction()

# The time that each test program is given, three times as long in a sanitized build, which runs
# the slowest of them past the usual time.
if(VELMORA_SANITIZERS)
    set(VELMORA_TEST_TIMEOUT 2700)
else()
    set(VELMORA_TEST_TIMEOUT 900)
endif()

# velmora_tests(<library>...): every .cpp of the folder as one program, named after the folder.
function(velmora_tests)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name ${folder}_tests)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE velmora_kit_main ${ARGN})
    target_precompile_headers(${name} REUSE_FROM velmora_test_pch)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    add_dependencies(${name} velmora_resources)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${VELMORA_TEST_TIMEOUT})
endfunction()

function(velmora_folders)
    foreach(folder IN LISTS ARGN)
        add_subdirectory(${folder})
    endforeach()
endfunction()
