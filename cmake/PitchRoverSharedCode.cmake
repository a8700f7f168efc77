# Tests, benchmarks and tools link the plug-in's own shared-code library, so what they exercise
# is exactly what the VST3, LV2 and Standalone wrappers ship. JUCE keeps the module include
# paths and definitions private to that library; this hands them on, as JUCE's wrappers do.
function(pitchrover_link_shared_code target)
    target_link_libraries(${target} PRIVATE PitchRover)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:PitchRover,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:PitchRover,COMPILE_DEFINITIONS>)
endfunction()
