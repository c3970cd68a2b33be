# Writes HEADER, the list of tags with which the programs' console lines begin, gathered from the
# text literals of SOURCES, so that the list cannot fall behind what the programs print.
#
# A literal counts when it begins, maybe after line breaks, blanks and "-> ", with a bracketed tag
# followed by a colon, a blank or its end: "[TIMER]: …", "  -> [OK] …", "[2/5] …", "[*] …". A tag
# is a word of capitals ("TIMER", "PHASE 2.5", "2/5"), a lower-case name of a route or program
# ("demo/org/rights", "collective"), or marks ("*", "!!!"), maybe followed by more words. A
# formatting hole ("{}", "${name}") is written "{}". Single letters are the keys of a menu, and a
# tag of holes alone ("[{}]", "[{}/{}]") could be anything: neither is a tag.

set(word_of_capitals [=[([A-Z0-9]|{})[A-Z0-9_./?'{}-]*]=])
set(lower_name [=[/?[a-z_][a-z0-9_/-]+]=])
set(tag_shape "^(${word_of_capitals}|${lower_name})( [^]]*)?$")
set(marks "^[*+!~-]+$")

set(tags "")
foreach(source IN LISTS SOURCES)
    file(READ ${source} code)
    string(REGEX MATCHALL [=["(\\n)*[ ]*(-> )?\[[^]"\\]+\][: "]]=] literals "${code}")
    foreach(literal IN LISTS literals)
        string(REGEX REPLACE [=[^[^[]*\[(.*)\].$]=] "\\1" tag "${literal}")
        string(REGEX REPLACE [=[\$?{[a-z_]*}]=] "{}" tag "${tag}")
        string(REPLACE "{}" "" fixed "${tag}")
        string(LENGTH "${fixed}" length)
        if(tag MATCHES "${marks}" OR (length GREATER 1 AND tag MATCHES "${tag_shape}"))
            list(APPEND tags "${tag}")
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES tags)
list(SORT tags)

set(code "// Generated from the text literals of src/ by cmake/console_tags.cmake.\n#pragma once\n\n")
string(APPEND code "#include <string_view>\n\nnamespace velmora::web::help_chat {\n\n")
string(APPEND code "/// The tags that begin the programs' console lines; \"{}\" stands for a filled hole.\n")
string(APPEND code "inline constexpr std::string_view CONSOLE_TAGS[] = {\n")
foreach(tag IN LISTS tags)
    string(APPEND code "    R\"tag(${tag})tag\",\n")
endforeach()
string(APPEND code "};\n\n}  // namespace velmora::web::help_chat\n")

# Unchanged, the header keeps its time, and nothing that includes it is compiled again.
file(WRITE ${HEADER}.new "${code}")
file(COPY_FILE ${HEADER}.new ${HEADER} ONLY_IF_DIFFERENT)
file(REMOVE ${HEADER}.new)
