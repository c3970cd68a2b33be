# Writes HEADER, with one constant for each file of PROMPTS, in the namespace of FOLDER.
# A file's last line break is not part of its text.

# The base folder of the engine and of the web service is its parent's namespace.
string(REGEX REPLACE "/(foundation|core)$" "" namespace ${FOLDER})
string(REPLACE "/" "::" namespace ${namespace})

set(code "// Generated from src/${FOLDER}/prompts/.\n#pragma once\n\n#include <string_view>\n\n")
string(APPEND code "namespace velmora::${namespace}::prompts {\n")
foreach(prompt IN LISTS PROMPTS)
    cmake_path(GET prompt STEM name)
    file(READ ${prompt} text)
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(APPEND code "\ninline constexpr std::string_view ${name} = R\"prompt(${text})prompt\";\n")
endforeach()
file(WRITE ${HEADER} "${code}\n}\n")
