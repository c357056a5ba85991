# Our own code is held to these warnings on every toolchain. They are errors in the presets and in CI
# (TESSELWRIGHT_WERROR), but not in a plain build: a packager's newer compiler may find something new,
# and that should not stop the build.
function(tesselwright_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                                             -Wcast-align -Wnon-virtual-dtor)
    if(TESSELWRIGHT_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # GCC 12 at -O3 reports impossible overlaps inside std::string concatenation (GCC bug 105329).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
endfunction()

# The downloads must be the same bytes whoever builds them, wherever the clone is, so that anyone can build
# a release from source and compare it with what they downloaded. A Release build keeps no path of the
# machine it was built on, and the PE header gets no link time (MinGW's ld writes the clock there otherwise).
add_compile_options($<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
                    $<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>)
if(MINGW)
    add_link_options(LINKER:--no-insert-timestamp)
endif()

if(TESSELWRIGHT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(TESSELWRIGHT_FUZZ)
    # Everything is instrumented for coverage and checked; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined
                        -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/host_bookkeeping.ignorelist)
    add_link_options(-fsanitize=address,undefined)
endif()

# Header-only libraries from the system, usable by the cross builds too: the cross toolchains must not see
# the host's /usr/include, so only these two folders are linked into the build tree.
set(TESSELWRIGHT_THIRD_PARTY_INCLUDE "${CMAKE_BINARY_DIR}/third_party/include")
foreach(lib nlohmann CLI)
    if(NOT EXISTS "${TESSELWRIGHT_THIRD_PARTY_INCLUDE}/${lib}")
        if(NOT EXISTS "/usr/include/${lib}")
            message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup.sh to install the build's packages")
        endif()
        file(MAKE_DIRECTORY "${TESSELWRIGHT_THIRD_PARTY_INCLUDE}")
        file(CREATE_LINK "/usr/include/${lib}" "${TESSELWRIGHT_THIRD_PARTY_INCLUDE}/${lib}" SYMBOLIC)
    endif()
endforeach()
