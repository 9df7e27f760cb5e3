# JUCE is compiled twice in this project: inside the plug-in's own target (as JUCE's plug-in
# wrappers require) and once as tamvira_juce for the tests, benchmarks and tools. The engine
# library itself contains only our code and sees JUCE through tamvira_juce_headers, which carries
# the module include path and exactly the configuration both JUCE builds use.

set(TAMVIRA_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_processors juce_audio_devices juce_audio_utils
    juce_cryptography)

set(TAMVIRA_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_LOG_ASSERTIONS=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_JACK=1)

get_target_property(_juce_core_includes juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)

# JUCE's module targets: their include folders become system include folders of every consumer,
# so that a warning in the build is the project's own.
set(TAMVIRA_JUCE_TARGETS)
file(GLOB _juce_module_folders LIST_DIRECTORIES true "${_juce_core_includes}/juce_*")
foreach(_folder IN LISTS _juce_module_folders)
    get_filename_component(_name "${_folder}" NAME)
    foreach(_target ${_name} ${_name}_VST3 ${_name}_LV2 ${_name}_Standalone ${_name}_Unity ${_name}_VST2 ${_name}_AAX
                    ${_name}_AU ${_name}_AUv3)
        if(TARGET ${_target})
            list(APPEND TAMVIRA_JUCE_TARGETS ${_target})
        endif()
    endforeach()
endforeach()
foreach(_target juce_vst3_headers juce_lilv_headers juce_ara_headers)
    if(TARGET ${_target})
        list(APPEND TAMVIRA_JUCE_TARGETS ${_target})
    endif()
endforeach()

foreach(_target IN LISTS TAMVIRA_JUCE_TARGETS)
    get_target_property(_includes ${_target} INTERFACE_INCLUDE_DIRECTORIES)
    if(_includes)
        set_property(TARGET ${_target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${_includes})
    endif()
endforeach()

# JUCE's own translation units (the module sources a consumer compiles): built without warnings,
# since none of them would be ours. Source properties hold per directory: call this in each
# directory that creates a target compiling them.
file(GLOB TAMVIRA_JUCE_SOURCES "${_juce_core_includes}/juce_*/juce_*.cpp"
                               "${_juce_core_includes}/juce_audio_plugin_client/*/juce_*.cpp")
function(tamvira_quiet_juce_sources)
    set_source_files_properties(${TAMVIRA_JUCE_SOURCES} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
tamvira_quiet_juce_sources()

add_library(tamvira_juce_headers INTERFACE)
target_include_directories(tamvira_juce_headers SYSTEM INTERFACE ${_juce_core_includes})
target_compile_definitions(tamvira_juce_headers INTERFACE
    ${TAMVIRA_JUCE_CONFIG}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(_module IN LISTS TAMVIRA_JUCE_MODULES)
    target_compile_definitions(tamvira_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_${_module}=1)
endforeach()
target_compile_definitions(tamvira_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_juce_audio_plugin_client=1)

# JUCE for everything that is not the plug-in: tests, benchmarks, tools that link the engine.
add_library(tamvira_juce STATIC)
target_link_libraries(tamvira_juce
    PRIVATE ${TAMVIRA_JUCE_MODULES}
    PUBLIC tamvira_juce_headers juce::juce_recommended_config_flags juce::pkgconfig_JUCE_IMG_LINUX_DEPS
           z Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(tamvira_juce PUBLIC JUCE_STANDALONE_APPLICATION=1)
# The module sources pull in X11, freetype, ALSA and friends through pkg-config targets.
foreach(_module IN LISTS TAMVIRA_JUCE_MODULES)
    if(TARGET juce::pkgconfig_${_module}_LINUX_DEPS)
        target_link_libraries(tamvira_juce PUBLIC juce::pkgconfig_${_module}_LINUX_DEPS)
    endif()
endforeach()
