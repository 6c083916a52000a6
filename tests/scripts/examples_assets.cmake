# The example's committed assets are what its script makes (examples/cavern/make_assets.py, which
# needs PIL, numpy and oggenc).
find_program(QDR_OGGENC oggenc)
if(QDR_PYTHON AND QDR_OGGENC)
    add_test(NAME assets_cavern_regenerated
             COMMAND ${QDR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/checks/ExampleAssets.py
                     ${PROJECT_SOURCE_DIR}/examples/cavern/make_assets.py ${PROJECT_SOURCE_DIR}/examples/cavern/assets)
    set_tests_properties(assets_cavern_regenerated PROPERTIES TIMEOUT 120)
endif()
