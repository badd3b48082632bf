# A screen reader's walk of the drag list, the drag tree and the check tree, asked in the process
# through their accessible objects as a reader's questions arrive, at 1,000, 10,000 and 100,000
# rows, beside GTK's own list of as many rows: rows walked per second stay the same at every size
# when a walk costs what its rows do. Needs a display:
#   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/pemblon_accessible_rows_bench
zeko_add_bench(pemblon_accessible_rows_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccessibleRowsBench.cpp
    LIBS pemblon PkgConfig::GTK3)
