# The JUCE modules are INTERFACE targets whose sources would otherwise compile into every
# target that links them. We compile them once, here, into one static library that the
# program, the tests and the benchmark all link.

add_library(amplora_juce STATIC)

target_link_libraries(amplora_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_cryptography
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(amplora_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_DISABLE_JUCE_VERSION_PRINTING=1
        JUCE_DISABLE_NATIVE_FILECHOOSERS=1
        JUCE_APPLICATION_NAME_STRING="Amplora"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
    INTERFACE
        $<TARGET_PROPERTY:amplora_juce,COMPILE_DEFINITIONS>)

target_include_directories(amplora_juce
    INTERFACE
        $<TARGET_PROPERTY:amplora_juce,INCLUDE_DIRECTORIES>)

# Consumers see the module headers as system headers, so our own -Werror never trips on them
# (GCC drops a -I directory that is also given with -isystem).
get_target_property(_amplora_juce_module_dirs juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(amplora_juce SYSTEM INTERFACE ${_amplora_juce_module_dirs})

set_target_properties(amplora_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# The curl module adds one deprecation warning of its own; the module code is not ours to fix.
target_compile_options(amplora_juce PRIVATE -w)

# In the sanitizer build JUCE's undefined-behaviour checks may recover, so that the few of its
# own that tests/ubsan.supp names are let through; any other report still ends the test
# (scripts/test runs with halt_on_error). Our code keeps checks that never recover.
if(AMPLORA_SANITIZE)
    target_compile_options(amplora_juce PRIVATE -fsanitize-recover=undefined)
endif()
