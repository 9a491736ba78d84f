# Our own targets. Sources are collected per folder so that adding a file needs no edit here.

# Warnings as errors on our code only; the JUCE library above is compiled without them.
add_library(amplora_warnings INTERFACE)
option(AMPLORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(AMPLORA_FUZZ)
    # Clang's warning set is JUCE's stricter one; the fuzz build hunts crashes, not warnings.
    target_compile_options(amplora_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(amplora_warnings INTERFACE -fsanitize=address,undefined)
else()
    target_link_libraries(amplora_warnings INTERFACE juce::juce_recommended_warning_flags)
    target_compile_options(amplora_warnings INTERFACE -Werror)
    # GCC 12 at -O3 takes the iterator that JUCE's ListenerList::call keeps on its stack for a
    # dangling pointer, in every listener list of our own code too: a false alarm.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(amplora_warnings INTERFACE -Wno-dangling-pointer)
    endif()
endif()

# Everything under resources/ (but the scripts and notes that make it) is compiled in as
# named binary resources: "templates/foo.xml" becomes BinaryData::foo_xml.
file(GLOB_RECURSE AMPLORA_RESOURCE_FILES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/resources/*.xml
    ${PROJECT_SOURCE_DIR}/resources/*.syx
    ${PROJECT_SOURCE_DIR}/resources/*.png)
list(SORT AMPLORA_RESOURCE_FILES)
juce_add_binary_data(amplora_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${AMPLORA_RESOURCE_FILES})
set_target_properties(amplora_resources PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
# juce_add_binary_data regenerates its sources only when the list of files changes; make an
# edit of any resource file (a regenerated template, say) regenerate them too.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_amplora_resources/JuceLibraryCode/BinaryData1.cpp
    APPEND
    DEPENDS ${AMPLORA_RESOURCE_FILES})

# Device link and application model: no windows, testable headless.
file(GLOB AMPLORA_CORE_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/device/*.cpp
    ${PROJECT_SOURCE_DIR}/model/*.cpp)
add_library(amplora_core STATIC ${AMPLORA_CORE_SOURCES})
target_include_directories(amplora_core PUBLIC ${PROJECT_SOURCE_DIR})
# zlib itself for the settings document read back from the amplifier: JUCE's inflater cannot
# tell a stream that ended from one cut short.
find_package(ZLIB REQUIRED)
target_link_libraries(amplora_core
    PUBLIC amplora_juce amplora_resources
    PRIVATE amplora_warnings ZLIB::ZLIB)

# Windows, panels and dialogs.
file(GLOB AMPLORA_GUI_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/app/*.cpp
    ${PROJECT_SOURCE_DIR}/panels/*.cpp
    ${PROJECT_SOURCE_DIR}/update/*.cpp
    ${PROJECT_SOURCE_DIR}/widgets/*.cpp)
list(FILTER AMPLORA_GUI_SOURCES EXCLUDE REGEX "/app/Main\\.cpp$")
add_library(amplora_gui STATIC ${AMPLORA_GUI_SOURCES})
target_link_libraries(amplora_gui
    PUBLIC amplora_core
    PRIVATE amplora_warnings)

add_executable(Amplora ${PROJECT_SOURCE_DIR}/app/Main.cpp)
target_link_libraries(Amplora PRIVATE amplora_gui amplora_warnings)
