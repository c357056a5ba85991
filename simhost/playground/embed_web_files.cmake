# Writes OUTPUT, a C++ file defining webFiles() with the bytes of every file in INPUTS (a ;-list); run with
# cmake -P at build time, so that editing a page file rebuilds the program.
set(entries "")
set(arrays "")
set(index 0)
foreach(input IN LISTS INPUTS)
    get_filename_component(name "${input}" NAME)
    get_filename_component(extension "${input}" LAST_EXT)
    if(extension STREQUAL ".html")
        set(type "text/html; charset=utf-8")
    elseif(extension STREQUAL ".css")
        set(type "text/css; charset=utf-8")
    elseif(extension STREQUAL ".js")
        set(type "text/javascript; charset=utf-8")
    elseif(extension STREQUAL ".svg")
        set(type "image/svg+xml")
    else()
        set(type "application/octet-stream")
    endif()
    file(READ "${input}" hex HEX)
    file(SIZE "${input}" size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char file${index}[] = {${bytes} 0};\n")
    string(APPEND entries "    {\"${name}\", \"${type}\", std::string_view(reinterpret_cast<const char*>(file${index}), ${size})},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by embed_web_files.cmake from simhost/playground/web/: do not edit.\n"
    "#include \"playground/web_files.hpp\"\n\nnamespace simhost::playground {\n\nnamespace {\n"
    "${arrays}}  // namespace\n\nstd::span<const WebFile> webFiles() {\n"
    "    static const WebFile files[] = {\n${entries}    };\n    return files;\n}\n\n"
    "}  // namespace simhost::playground\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
