# Mends the Turtle that JUCE 7.0.5 writes into an LV2 bundle, so that Debian's validator passes
# it and hosts list the plug-in among MIDI plug-ins. Run as a script with BUNDLE and URI set;
# running it twice changes nothing more.
#
# - The plug-in is a MIDI plug-in, and the doap terms JUCE uses need it to be a doap:Project.
# - The preset's program property is JUCE's own and is never declared.
# - In the UI, ui:noUserResize is a feature and opts:interface is extension data, not the
#   other way round.

file(READ "${BUNDLE}/dsp.ttl" dsp)

if(NOT dsp MATCHES "lv2:MIDIPlugin")
    file(APPEND "${BUNDLE}/dsp.ttl"
        "\n<${URI}>\n\ta lv2:MIDIPlugin , doap:Project .\n"
        "\n<${URI}:Program>\n\ta rdf:Property ;\n\trdfs:label \"Program\" .\n")
endif()

file(READ "${BUNDLE}/ui.ttl" ui)
string(REPLACE "\t\tui:noUserResize ,\n\t\tui:resize ;" "\t\tui:resize ;" ui "${ui}")
string(REPLACE "\t\topts:interface ,\n\t\topts:options ;" "\t\topts:options ;" ui "${ui}")
file(WRITE "${BUNDLE}/ui.ttl" "${ui}")
