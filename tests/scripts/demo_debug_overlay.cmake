# The debug overlay demo, headless on simulated time: the overlay opens over the running state.
if(TARGET demo_debug_overlay)
    add_test(NAME demo_debug_overlay_opens COMMAND demo_debug_overlay)
    # A pass pattern alone would ignore the exit status; the fail pattern keeps sanitizer reports fatal.
    set_tests_properties(demo_debug_overlay_opens PROPERTIES
        ENVIRONMENT "${QDR_TEST_ENV};QDR_DEMO_FRAMES=30"
        PASS_REGULAR_EXPRESSION "overlay in place"
        FAIL_REGULAR_EXPRESSION "ERROR: [A-Za-z]+Sanitizer|runtime error:" TIMEOUT 1200)
endif()
