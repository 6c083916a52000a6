# The committed sounds, music and beat lists: formats, lengths, every beat-list statistic, and the
# onsets of the decoded music under each kept beat. Debian's python3 carries python3-numpy.
if(NOT QDR_PYTHON)
    message(FATAL_ERROR "The audio validator needs python3")
endif()
add_test(NAME assets_audio_validate
         COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/assets/validate_audio.py
                 --root ${PROJECT_SOURCE_DIR})
set_tests_properties(assets_audio_validate PROPERTIES TIMEOUT 600)
# The validator itself: broken copies of the files must fail with the right file and fact.
add_test(NAME assets_audio_validator_faults
         COMMAND ${QDR_PYTHON} ${PROJECT_SOURCE_DIR}/tools/assets/test_validate_audio.py)
set_tests_properties(assets_audio_validator_faults PROPERTIES TIMEOUT 600)
