# The physics demo state, headless on simulated time: 120 boxes dropped between the walls must settle.
if(TARGET demo_physics)
    add_test(NAME demo_physics_settles COMMAND demo_physics)
    set_tests_properties(demo_physics_settles PROPERTIES
        ENVIRONMENT "${QDR_TEST_ENV};QDR_DEMO_FRAMES=1500"
        PASS_REGULAR_EXPRESSION "settled inside the walls" TIMEOUT 300)
endif()
