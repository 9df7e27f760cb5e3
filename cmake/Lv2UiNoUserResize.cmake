# Run after JUCE's helper has written an LV2 bundle's manifest (a POST_BUILD step of the LV2
# target): states in the manifest that the UI resizes its window itself and the host does not.
# Hosts (jalv, Ardour) read this from the data lilv loads with the manifest, not from ui.ttl,
# where JUCE's wrapper puts its UI data. Arguments: MANIFEST (the file), UI_URI.
file(READ "${MANIFEST}" _text)
set(_statement "<${UI_URI}>\n\tlv2:optionalFeature ui:noUserResize .\n")
string(FIND "${_text}" "${_statement}" _at)
if(_at EQUAL -1)
    file(APPEND "${MANIFEST}" "\n${_statement}")
endif()
