# The tile map demo state, headless on simulated time: the box lands and slides, the cameras get their own
# buffers (none for the hidden one), a resize refits them and no camera draws more than its window.
if(TARGET demo_tilemap)
    add_test(NAME demo_tilemap_checks COMMAND demo_tilemap)
    # A pass pattern alone would ignore the exit status; the fail pattern keeps sanitizer reports fatal.
    set_tests_properties(demo_tilemap_checks PROPERTIES
        ENVIRONMENT "${QDR_TEST_ENV};QDR_DEMO_FRAMES=600"
        PASS_REGULAR_EXPRESSION "all checks held"
        FAIL_REGULAR_EXPRESSION "ERROR: [A-Za-z]+Sanitizer|runtime error:" TIMEOUT 1200)
endif()
