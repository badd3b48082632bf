# The viewer's live view at 30 and 60 frames per second on a 1280 x 1024 colour camera, and on
# 4096 x 4096 and 16384 x 16384 monochrome ones: the camera's images it shows, the GUI thread's
# CPU per image and its resident memory. Needs an X display:
#   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/tolvane_live_view_bench
if(TARGET tolvane_windows)
    zeko_add_bench(tolvane_live_view_bench
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/TolvaneLiveViewBench.cpp
        LIBS tolvane_windows zeko_sim)
    add_dependencies(tolvane_live_view_bench tolvane_runtime)
endif()
