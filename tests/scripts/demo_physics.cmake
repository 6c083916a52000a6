# The physics demo state, headless on simulated time: 120 boxes dropped between the walls must settle.
if(TARGET demo_physics)
    add_test(NAME demo_physics_settles COMMAND demo_physics)
    # A pass pattern alone would ignore the exit status; the fail pattern keeps sanitizer reports fatal.
    set_tests_properties(demo_physics_settles PROPERTIES
        ENVIRONMENT "${QDR_TEST_ENV};QDR_DEMO_FRAMES=1500"
        PASS_REGULAR_EXPRESSION "settled inside the walls"
        FAIL_REGULAR_EXPRESSION "ERROR: [A-Za-z]+Sanitizer|runtime error:" TIMEOUT 1200)
endif()
