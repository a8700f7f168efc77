# Mends the Turtle that JUCE 7.0.5 writes into an LV2 bundle, so that Debian's validator passes
# it, hosts list the plug-in among MIDI plug-ins and no host can make it crash. Run as a script
# with BUNDLE and URI set; running it twice changes nothing more.
#
# - The plug-in is a MIDI plug-in, and the doap terms JUCE uses need it to be a doap:Project.
# - The preset's program property is JUCE's own and is never declared.
# - No audio port may be left unconnected: JUCE's run() copies every input channel and, while
#   suspended, clears every output channel without checking for a missing buffer. JUCE marks
#   the ports of a bus that is off by default as optional, and a host that takes it at its word
#   passes a null buffer.
# - A stepped parameter is a whole number (rdfs:range atom:Int, as LV2 says it for parameters),
#   and its scale points carry its real values: JUCE writes them as 0 … 1 while the parameter's
#   range, and what a host sends, is the real one. The lv2:portProperty JUCE gives it belongs to
#   ports only, so it goes.
# - In the UI, ui:noUserResize is a feature and opts:interface is extension data, not the
#   other way round.

cmake_policy(VERSION 3.22)

file(READ "${BUNDLE}/dsp.ttl" dsp)

if(NOT dsp MATCHES "lv2:MIDIPlugin")
    string(APPEND dsp
        "\n<${URI}>\n\ta lv2:MIDIPlugin , doap:Project .\n"
        "\n<${URI}:Program>\n\ta rdf:Property ;\n\trdfs:label \"Program\" .\n")
endif()

string(REPLACE "\t\tlv2:portProperty lv2:connectionOptional ;\n" "" dsp "${dsp}")

# Every stepped parameter has one scale point per whole number from its minimum to its maximum,
# written in order; the i-th one gets minimum + i.
set(steppedMark "\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ")
set(floatRange "\trdfs:range atom:Float ;")
set(mended "")

while(TRUE)
    string(FIND "${dsp}" "${steppedMark}" at)

    if(at EQUAL -1)
        break()
    endif()

    string(SUBSTRING "${dsp}" 0 ${at} head)
    string(LENGTH "${steppedMark}" markLength)
    math(EXPR bodyStart "${at} + ${markLength}")
    string(SUBSTRING "${dsp}" ${bodyStart} -1 dsp)

    foreach(bound minimum maximum)
        string(FIND "${head}" "lv2:${bound} " boundAt REVERSE)
        string(SUBSTRING "${head}" ${boundAt} 40 boundText)

        if(NOT boundText MATCHES "^lv2:${bound} (-?[0-9]+)(\\.0*)?[ \t\n;]")
            message(FATAL_ERROR "A stepped parameter's ${bound} is not a whole number: ${boundText}")
        endif()

        set(${bound} ${CMAKE_MATCH_1})
    endforeach()

    string(FIND "${head}" "${floatRange}" rangeAt REVERSE)
    string(LENGTH "${floatRange}" rangeLength)
    math(EXPR rangeEnd "${rangeAt} + ${rangeLength}")
    string(SUBSTRING "${head}" ${rangeEnd} -1 afterRange)
    string(SUBSTRING "${head}" 0 ${rangeAt} head)
    string(APPEND head "\trdfs:range atom:Int ;${afterRange}")

    string(FIND "${dsp}" "\t] .\n" bodyEnd)
    string(SUBSTRING "${dsp}" 0 ${bodyEnd} body)
    string(SUBSTRING "${dsp}" ${bodyEnd} -1 dsp)

    set(points "")
    set(value ${minimum})

    while(TRUE)
        string(FIND "${body}" "rdf:value " valueAt)

        if(valueAt EQUAL -1)
            break()
        endif()

        math(EXPR valueEnd "${valueAt} + 10")
        string(SUBSTRING "${body}" 0 ${valueEnd} before)
        string(SUBSTRING "${body}" ${valueEnd} -1 body)
        string(FIND "${body}" " ;" numberEnd)
        string(SUBSTRING "${body}" ${numberEnd} -1 body)
        string(APPEND points "${before}${value}")
        math(EXPR value "${value} + 1")
    endwhile()

    math(EXPR expectedEnd "${maximum} + 1")

    if(NOT value EQUAL expectedEnd)
        message(FATAL_ERROR "A stepped parameter from ${minimum} to ${maximum} does not list one value per step")
    endif()

    string(APPEND mended "${head}\tlv2:scalePoint ${points}${body}")
endwhile()

file(WRITE "${BUNDLE}/dsp.ttl" "${mended}${dsp}")

file(READ "${BUNDLE}/ui.ttl" ui)
string(REPLACE "\t\tui:noUserResize ,\n\t\tui:resize ;" "\t\tui:resize ;" ui "${ui}")
string(REPLACE "\t\topts:interface ,\n\t\topts:options ;" "\t\topts:options ;" ui "${ui}")
file(WRITE "${BUNDLE}/ui.ttl" "${ui}")
