# Read by CTest (not CMake) before the tree's tests. A tree built for some targets only
# (ZEKO_TARGETS) has not built the other test programs: CTest registers the tests whose programs
# exist, and cmake/ctest/NotBuilt.cmake names the others in one line, instead of a block of
# "Could not find executable" for each (and a failure for each when run).
function(add_test name)
    foreach(argument IN LISTS ARGN)
        if(IS_ABSOLUTE "${argument}" AND NOT EXISTS "${argument}")
            set_property(GLOBAL APPEND PROPERTY ZEKO_TESTS_NOT_BUILT ${name})
            return()
        endif()
    endforeach()
    _add_test(${name} ${ARGN})
endfunction()
