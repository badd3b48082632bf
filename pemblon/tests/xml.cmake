# The XML object model: documents, handles, error reports, dates.
zeko_add_gtest(NAME pemblon_xml_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLLibEnvironment.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLDocTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLDateTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLMessageTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLErrorTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLNodeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLMixedNodeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLAttributeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLNamespaceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLTextTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml/XMLReloadTest.cpp
        # Private to the library (not exported), so compiled into the test as well.
        ${CMAKE_SOURCE_DIR}/pemblon/xml/XMLTree.cpp
    LIBS pemblon zeko_common)
if(TARGET pemblon_xml_tests)
    target_compile_definitions(pemblon_xml_tests PRIVATE
        PBN_XML_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/xml/data")
endif()
# The differential test at a nightly size: 20,000 random trees against the loader.
if(TARGET pemblon_xml_tests AND NOT ZEKO_TSAN)
    add_test(NAME pemblon_xml_reload_20000 COMMAND pemblon_xml_tests --gtest_filter=XMLReloadTest.*)
    set_tests_properties(pemblon_xml_reload_20000 PROPERTIES
        TIMEOUT 900
        COST 60
        ENVIRONMENT "${ZEKO_TEST_ENVIRONMENT};ZEKO_XML_RELOAD_TREES=20000")
endif()
