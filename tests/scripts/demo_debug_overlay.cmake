# The debug overlay demo, headless on simulated time: the overlay opens over the running state.
if(TARGET demo_debug_overlay)
    add_test(NAME demo_debug_overlay_opens COMMAND demo_debug_overlay)
    set_tests_properties(demo_debug_overlay_opens PROPERTIES
        ENVIRONMENT "${QDR_TEST_ENV};QDR_DEMO_FRAMES=30"
        PASS_REGULAR_EXPRESSION "overlay in place" TIMEOUT 300)
endif()
