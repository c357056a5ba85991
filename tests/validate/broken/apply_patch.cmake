# Writes one broken copy's source: a plug-in file with the copy's patch applied, every hunk on text that
# matches exactly (no fuzz). A patch that no longer fits the plug-in stops the build here; building the copy
# from the intact file instead would leave the validator's tests nothing to catch.
#
#   cmake -DPATCH_PROGRAM=patch -DSOURCE=plugin/x.cpp -DPATCH_FILE=name.patch -DOUTPUT=out/x.cpp -P apply_patch.cmake
foreach(variable PATCH_PROGRAM SOURCE PATCH_FILE OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "apply_patch.cmake needs -D${variable}=...")
    endif()
endforeach()

# Written aside and moved into place only when whole, so a failed run leaves no output the next build trusts.
set(partial ${OUTPUT}.partial)
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
file(REMOVE ${partial})
execute_process(
    COMMAND ${PATCH_PROGRAM} --batch --forward --fuzz=0 --no-backup-if-mismatch --reject-file=- --output=${partial}
            ${SOURCE} ${PATCH_FILE}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said)
if(NOT result EQUAL 0)
    file(REMOVE ${partial})
    message(FATAL_ERROR "${PATCH_FILE} no longer applies to ${SOURCE}:\n${said}"
                        "Write the patch again against the file as it is now.")
endif()
file(READ ${SOURCE} intact)
file(READ ${partial} broken)
if(broken STREQUAL intact)
    file(REMOVE ${partial})
    message(FATAL_ERROR "${PATCH_FILE} changes nothing in ${SOURCE}")
endif()
file(RENAME ${partial} ${OUTPUT})
