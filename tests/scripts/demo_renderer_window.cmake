# The renderer demo in a real window under a virtual X server: title, size, screenshot and frame pacing.
# Registered only where xvfb-run exists.
find_program(QDR_XVFB_RUN xvfb-run)
if(QDR_XVFB_RUN AND QDR_PYTHON AND TARGET demo_renderer)
    add_test(NAME demo_renderer_window
             COMMAND ${QDR_XVFB_RUN} -a -s "-screen 0 1280x720x24"
                     ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/demos/check_renderer_demo.py
                     $<TARGET_FILE:demo_renderer>)
    set_tests_properties(demo_renderer_window PROPERTIES ENVIRONMENT "${QDR_TEST_ENV}" TIMEOUT 700)
endif()
