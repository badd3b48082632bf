# Read by CTest after the tree's tests: see cmake/ctest/RegisterBuilt.cmake.
get_property(notBuilt GLOBAL PROPERTY ZEKO_TESTS_NOT_BUILT)
if(notBuilt)
    list(LENGTH notBuilt count)
    list(JOIN notBuilt " " names)
    message("${count} tests not built in this tree, left out: ${names}")
endif()
